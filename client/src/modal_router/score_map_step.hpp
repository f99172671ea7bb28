#pragma once
// The score-map progress window while an analysis runs, and the comments panel's width.
#include <optional>

#include "client/src/document_actions/score_map.hpp"

namespace client::modal_router {

// Draws the progress window over its shield. The cancel button or Escape takes the job out and
// sets its shared cancel flag; the window is still drawn in that frame.
void render_score_map_progress(std::optional<document_actions::AnalysisJob>& job);

// The comments panel is a quarter of the screen wide, less its frame's margins and outline.
float comments_panel_width(float screen_width, float margin_left, float margin_right, float outline_width);

}  // namespace client::modal_router
