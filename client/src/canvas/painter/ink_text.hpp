#pragma once
// Text placed by the box its glyphs' ink covers rather than by its line box: a lone glyph then
// sits on its visible centre. The dials' glyphs, the stamps and the staff glyphs of the canvas are
// placed so.
#include <string_view>

#include "client/src/theme/draw.hpp"
#include "client/src/theme/shapes.hpp"

struct ImDrawList;

namespace client::canvas::painter {

// The font a text is drawn in: its size in points and its family.
struct TextFont {
  float size = 13;
  theme::Family family = theme::Family::Proportional;
};

// Lays the text out on one line and draws it so that its ink box lies at `position` by the anchor
// (0..1 of the box; (0.5, 0.5) centres it), the line box standing in when the text has no ink.
// Returns the rectangle the ink was placed in; a size not above 0 draws nothing and returns the
// empty rectangle at the position.
theme::Rect paint_text_ink_aligned(ImDrawList* painter, theme::Vec2 anchor, std::string_view text, TextFont font,
                                   theme::Color32 colour, theme::Vec2 position);
// The same for text already laid out (theme::lay_out_text), drawn in `colour`.
theme::Rect paint_galley_ink_aligned(ImDrawList* painter, theme::Vec2 anchor, const theme::LaidOutText& galley,
                                     theme::Color32 colour, theme::Vec2 position);

}  // namespace client::canvas::painter
