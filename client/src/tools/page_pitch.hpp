#pragma once
// Pages are stacked one above the other with a gap of 0.05 of a page's height between them, so a
// vertical position in page fractions steps 1.05 from one page to the next.
#include <cstdint>
#include <utility>

namespace client::tools {

// A vertical position that has left its page, moved on to the neighbouring page: while y > 1.05
// and a later page exists, y −= 1.05 and the page advances; then while y < −0.05 and an earlier
// page exists, y += 1.05 and the page goes back. Never clamped.
std::pair<uint16_t, float> adjust_page_and_y(uint16_t page, uint16_t page_count, float y);

}  // namespace client::tools
