#include "client/src/modal_router/score_map_step.hpp"

#include <algorithm>

namespace client::modal_router {

float comments_panel_width(float screen_width, float margin_left, float margin_right, float outline_width) {
  return std::max(0.0f, screen_width / 4 - margin_left - margin_right - 2 * outline_width);
}

}  // namespace client::modal_router
