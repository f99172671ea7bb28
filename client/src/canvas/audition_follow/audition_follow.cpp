/*
 * Tests the target's two corners against the shrunken visible area, so a target larger than that
 * area is returned every time.
 */
#include "client/src/canvas/audition_follow/audition_follow.hpp"

namespace client::canvas {

std::optional<theme::Rect> follow_target(const theme::Rect& target, const theme::Rect& visible, bool suppress) {
  if (suppress) return std::nullopt;
  const theme::Rect inner = visible.shrink(kFollowMargin);
  if (inner.contains(target.min) && inner.contains(target.max)) return std::nullopt;
  return target;
}

}  // namespace client::canvas
