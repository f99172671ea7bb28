#pragma once
// The Spruce theme's light wood, drawn procedurally: wavy grain lines, soft bands, cross-grain
// rays and an optional bevel inside any rounded rectangle. Deterministic: the same rectangle and
// options give the same shapes every frame.
#include <optional>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/shapes.hpp"

struct ImDrawList;
struct ImGuiContext;

namespace client::theme {

struct GrainOptions {
  float strength = 1.0f;
  bool horizontal = false;  // computed on a transposed rectangle: finer grain, no rays
  bool bevel = false;
  bool dark = false;
};

Shapes vertical_grain(Rect rect, GrainOptions o, float radius, float hover);
// Swaps x and y of every coordinate (line ends, path points, rectangle corners).
Shapes grain_shapes(Shapes shapes);
// Horizontal grain over a rectangle: vertical grain of the transposed rectangle, swapped back.
Shapes horizontal_grain(Rect rect, GrainOptions o, float radius, float hover);
// Wooden replacements of a rectangle the toolkit painted for a button or a window sheet.
std::optional<Shapes> wood_key_shapes(const RectShape& shape);
std::optional<Shapes> wood_sheet_shapes(const RectShape& shape);
Shapes eyebrow_plaque_shapes(Rect heading, AppTheme theme);
// Paints the grain of a rectangle (vertical, or horizontal when the options say so).
void paint_grain(ImDrawList* dl, Rect rect, GrainOptions o, float radius, float hover);
// A panel's frame margin on each side.
struct Margin {
  float left = 0, right = 0, top = 0, bottom = 0;
};
// Grain over a panel (the rectangle grown by the margin), clipped to it, on the layer `dl`;
// Spruce only.
void wood_panel(ImDrawList* dl, Rect rect, Margin margin, GrainOptions o);
// Whether a fill is one the wood pass dresses (a Spruce button's or window sheet's).
bool is_wood_fill(Color32 fill);
// Notes a rectangle this program painted in such a fill, its fill's triangles at indices
// [begin, fill_end) of the list as it then stood and its outline's up to `end`: the wood pass then
// dresses it as the shape it is (its own corner radius and outline), not as the toolkit's frame.
void note_wood_rect(const ImDrawList* dl, int begin, int fill_end, int end, const RectShape& shape);
// Forgets every rectangle and grain noted so far: each frame's notes are for that frame's pass
// alone.
void forget_wood_notes();
// Spruce only: replaces, in this frame's draw lists, the rectangles the toolkit filled with the
// Spruce button and sheet fills by their wooden versions.
namespace wood {
void woodwork(ImGuiContext* ctx);
}

}  // namespace client::theme
