/*
 * Both forms place text by its ink: the string form lays the text out and passes the result to the
 * laid-out form, which leaves drawing to the theme and returns the rectangle it reports.
 */
#include "client/src/canvas/painter/ink_text.hpp"

#include <string>

#include "client/src/theme/draw.hpp"

namespace client::canvas::painter {

theme::Rect paint_galley_ink_aligned(ImDrawList* painter, theme::Vec2 anchor, const theme::LaidOutText& galley,
                                     theme::Color32 colour, theme::Vec2 position) {
  return theme::draw_laid_out_ink_aligned(painter, position, anchor, galley, colour);
}

// The size test is a negated comparison, so a NaN size also returns before any layout.
theme::Rect paint_text_ink_aligned(ImDrawList* painter, theme::Vec2 anchor, std::string_view text, TextFont font,
                                   theme::Color32 colour, theme::Vec2 position) {
  // Nothing is laid out at a size not above 0.
  if (!(font.size > 0)) return {position, position};
  return paint_galley_ink_aligned(painter, anchor, theme::lay_out_text(text, font.size, font.family), colour, position);
}

}  // namespace client::canvas::painter
