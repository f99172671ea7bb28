#pragma once
// The page the path-painting tests read: one page of a hand-written content stream, made into
// primitives. Defined in painting_page.cpp.
#include <string>
#include <vector>

#include "score_reader/src/primitives.hpp"

namespace painting_testing {

// The primitives of one page `w` by `h` points drawing `content`, read under `producer`.
score_reader::primitives::PagePrimitives page(const std::string& content, const std::string& producer = "",
                                              float w = 612, float h = 792, const std::string& resources = "<< >>",
                                              const std::vector<std::string>& extra = {});

}  // namespace painting_testing
