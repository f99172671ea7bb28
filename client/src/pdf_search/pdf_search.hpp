#pragma once
// Page search: every case-insensitive hit of a text on every page, as rectangles in fractions of
// the page (top-left origin, y downwards) that the page view draws directly.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/geometry/geometry.hpp"

namespace client::pdf_search {

struct SearchMatch {
  uint32_t page = 0;
  std::vector<geometry::NormRect> rects;  // one per text rectangle of the hit; min ≤ max
};

// Blocking; meant for a worker thread. A blank query or a set SKIP_PDFIUM gives no matches.
// Errors: "Failed to bind to pdfium: …" and "PDF Load Error: …". `stopped`, asked before the
// document is opened and before each page, ends the search there (nobody waits for its answer any
// more: a newer search took its place, or the program is closing): what it found so far is the
// result, which nobody reads.
base::Result<std::vector<SearchMatch>> perform_search(std::span<const uint8_t> bytes, std::string_view query,
                                                      const std::function<bool()>& stopped = {});

}  // namespace client::pdf_search
