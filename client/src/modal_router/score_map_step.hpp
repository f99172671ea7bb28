#pragma once
// The comments panel's width.
#include "client/src/theme/frames.hpp"

namespace client::modal_router {

// The comments panel is a quarter of the screen wide, less its frame's inner margins at the left
// and right, its outer margin on both sides and its outline on both sides.
float comments_panel_width(float screen_width, const theme::WindowFrame& frame);

}  // namespace client::modal_router
