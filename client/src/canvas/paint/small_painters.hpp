#pragma once
// Small painters the page's markup layers call for one mark at a time: freehand ink as round
// strokes, the comment badge with its sign glyphs, the pulsing halo of a rushed comment, the
// padlock of a private mark, and curves flattened into paths. All return shapes; nothing draws.
#include <cstdint>
#include <vector>

#include "client/src/canvas/comment_sign_paint/comment_sign_paint.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::canvas {

namespace round_ink {
// Runs as polylines of the width, then the end and corner discs (one disc for a dot; nothing for
// no points).
theme::Shapes round_ink_shapes(const std::vector<theme::Vec2>& points, theme::Color32 color, float width);
}  // namespace round_ink

namespace comment_sign_paint {
// Empty for a strength of 0 or less.
theme::Shapes rush_halo_shapes(const theme::Rect& badge, float strength);
}  // namespace comment_sign_paint

namespace page_paint {
// The padlock of a private mark beside `at`, added to a list.
void paint_private_lock(theme::Shapes& out, theme::Vec2 at);
// A quadratic curve as an open path of 33 points.
theme::PathShape quadratic_curve(theme::Vec2 from, theme::Vec2 control, theme::Vec2 to, theme::Stroke stroke);
inline constexpr int kCurveSegments = 32;
}  // namespace page_paint

}  // namespace client::canvas
