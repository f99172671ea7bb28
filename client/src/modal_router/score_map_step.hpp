#pragma once
// The comments panel's width.

namespace client::modal_router {

// The comments panel is a quarter of the screen wide, less its frame's margins and outline.
float comments_panel_width(float screen_width, float margin_left, float margin_right, float outline_width);

}  // namespace client::modal_router
