/*
 * Stateless width calculation for the comments panel.
 */
#include "client/src/modal_router/score_map_step.hpp"

#include <algorithm>

namespace client::modal_router {

float comments_panel_width(float screen_width, const theme::WindowFrame& frame) {
  // When the frame's parts exceed a quarter of the screen, zero replaces the negative width.
  return std::max(0.0f, screen_width / 4 - frame.margin_left - frame.margin_right - 2 * frame.outer_margin -
                            2 * frame.outline.width);
}

}  // namespace client::modal_router
