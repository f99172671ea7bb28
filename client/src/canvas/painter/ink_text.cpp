#include "client/src/canvas/painter/ink_text.hpp"

#include <string>

#include "client/src/theme/draw.hpp"

namespace client::canvas::painter {

theme::Rect paint_galley_ink_aligned(ImDrawList* painter, theme::Vec2 anchor, const theme::TextShape& galley,
                                     theme::Color32 colour, theme::Vec2 position) {
  return theme::draw_text_ink_aligned(painter, position, anchor, galley.text, galley.size, colour, galley.family);
}

theme::Rect paint_text_ink_aligned(ImDrawList* painter, theme::Vec2 anchor, std::string_view text, TextFont font,
                                   theme::Color32 colour, theme::Vec2 position) {
  const theme::TextShape galley{position, anchor, std::string(text), font.size, font.family, colour};
  return paint_galley_ink_aligned(painter, anchor, galley, colour, position);
}

}  // namespace client::canvas::painter
