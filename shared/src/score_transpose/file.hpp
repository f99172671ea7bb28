#pragma once
// The score's PDF with its pages redrawn in another key: every chosen page gets the new key's ink
// drawn over its print; the other pages stay untouched.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "base/src/result.hpp"
#include "shared/src/score_transpose/fixed.hpp"
#include "shared/src/score_transpose/transposed.hpp"

namespace shared::score_transpose {

struct DrawnPdf {
  std::vector<uint8_t> bytes;
  std::vector<TransposedPage> pages;  // one per page drawn, empty where the page was not chosen
};

// `pages`: the chosen page indices from 0, none for all of them.
base::Result<DrawnPdf> drawn_pdf(std::span<const uint8_t> pdf, const FixedScore& fixed, bool flats, int8_t semitones,
                                 const std::optional<std::set<std::size_t>>& pages);

}  // namespace shared::score_transpose
