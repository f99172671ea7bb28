/*
 * Steps a vertical position from page to page until it fits or the pages run out.
 */
#include "client/src/tools/page_pitch.hpp"

namespace client::tools {

std::pair<uint16_t, float> adjust_page_and_y(uint16_t page, uint16_t page_count, float y) {
  // Without the zero case, 0 - 1 would wrap to 65535.
  const uint16_t last = page_count == 0 ? 0 : static_cast<uint16_t>(page_count - 1);
  while (y > 1.05f && page < last) {
    y -= 1.05f;
    ++page;
  }
  while (y < -0.05f && page > 0) {
    y += 1.05f;
    --page;
  }
  return {page, y};
}

}  // namespace client::tools
