#pragma once
// The one drawing boundary: shapes with premultiplied colours go to the toolkit's draw lists
// here. Colours that add light (a channel above alpha) are drawn with the premultiplied blend.
#include <optional>
#include <string>
#include <string_view>

#include "client/src/theme/shapes.hpp"

struct ImDrawList;
struct ImFont;

namespace client::theme {

// The toolkit's (unmultiplied) packed colour of a stored premultiplied colour.
uint32_t to_toolkit(Color32 c);

void paint(ImDrawList* dl, const Shape& shape);
// While a list is given on this thread, the stroke colour of every line and path painted is
// appended to it, in painting order (the scripted run checks what reached the screen); null stops.
void watch_stroke_colors(std::vector<Color32>* into);
void paint(ImDrawList* dl, const Shapes& shapes);

// Text in one of the families at any size.
ImFont* font_for(Family family, float size);
Vec2 measure_text(std::string_view text, float size, Family family = Family::Proportional);
// The string a text is drawn as: right-to-left text shaped and reordered (once, here, so callers
// hand over the text as typed), any other text as it is.
std::string shown_text(std::string_view text);
// Draws text with its top-left at pos; right-to-left text is shaped and reordered first.
void draw_text(ImDrawList* dl, Vec2 pos, std::string_view text, float size, Color32 color,
               Family family = Family::Proportional);
// Draws text placed by an anchor (0..1 of its size) at pos.
void draw_text_anchored(ImDrawList* dl, Vec2 pos, Vec2 anchor, std::string_view text, float size, Color32 color,
                        Family family = Family::Proportional);
// The box the ink of one line of text covers when its top-left lies at `origin`: the union of its
// glyphs' quads. None when no glyph is drawn (an empty text, spaces only) or the size is not above 0.
std::optional<Rect> text_ink_box(std::string_view text, float size, Family family, Vec2 origin = {0, 0});
// One line of text laid out in a font: the string as it is drawn (see shown_text), its line box
// and the box its glyphs' ink covers from the line's top-left (none without ink).
struct LaidOutText {
  std::string shown;
  float size = 0;
  Family family = Family::Proportional;
  Vec2 line;
  std::optional<Rect> ink;
};
LaidOutText lay_out_text(std::string_view text, float size, Family family = Family::Proportional);
// Draws one line of text so that its ink box lies at pos by the anchor (0..1 of the box), the
// line box standing in when it has no ink; returns the rectangle it was placed in (an empty one
// at pos, with nothing laid out or drawn, when the size is not above 0). The canvas's ink-aligned
// painters and ink-aligned text shapes draw with it.
Rect draw_text_ink_aligned(ImDrawList* dl, Vec2 pos, Vec2 anchor, std::string_view text, float size, Color32 color,
                           Family family = Family::Proportional);
// The same for text already laid out, drawn in `color`.
Rect draw_laid_out_ink_aligned(ImDrawList* dl, Vec2 pos, Vec2 anchor, const LaidOutText& text, Color32 color);
// The rectangle `draw_text_ink_aligned` places that text in, worked out before it is drawn: none
// while no fonts are built to measure with.
std::optional<Rect> ink_aligned_box(Vec2 pos, Vec2 anchor, std::string_view text, float size,
                                    Family family = Family::Proportional);
// Slants what was drawn into `dl` from its vertex `from_vertex` on, as italic text: each vertex
// moves right by a quarter of its height above `baseline_y` (left below it). The faces have no
// italic of their own, so a slanted text is its upright glyphs sheared.
void slant_since(ImDrawList* dl, int from_vertex, float baseline_y);
inline constexpr float kItalicSlant = 0.25f;

}  // namespace client::theme
