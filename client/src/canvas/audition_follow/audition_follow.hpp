#pragma once
// Whether the board scrolls to a followed target (the audition's passage or dial, the playing
// score's bar): only when it is not already well in view.
#include <optional>

#include "client/src/theme/shapes.hpp"

namespace client::canvas {

// Nothing when following is suppressed or the target lies wholly inside the visible area shrunk by
// 32 points on every side; otherwise the target to scroll to.
std::optional<theme::Rect> follow_target(const theme::Rect& target, const theme::Rect& visible, bool suppress);
inline constexpr float kFollowMargin = 32.0f;

}  // namespace client::canvas
