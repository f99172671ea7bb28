/*
 * Chooses the mark to show at the pointer, the toolbar's before the tool's own, and lays it out at
 * its size on the page; it keeps no state.
 */
#include "client/src/ui/chrome/armed_glyph.hpp"

#include <string>

#include "client/src/notation_palette/notation_palette.hpp"
#include "client/src/theme/color.hpp"

namespace client::ui::chrome {

std::optional<theme::TextShape> armed_glyph(const ArmedGlyphInput& in, theme::Vec2 pointer) {
  namespace ns = shared::notation_stamp;
  if (!in.notation_tool) return std::nullopt;
  const std::optional<ns::NotationSymbol> mark = in.toolbar_mark ? in.toolbar_mark : in.held_mark;
  // A size or scale of zero or less gives no glyph. Size 2 at 1.5 screen points per page point is
  // laid out at 3 times the mark's own factor.
  if (!mark || in.size <= 0 || in.page_scale <= 0) return std::nullopt;
  // The tool's colour at alpha 210, premultiplied in linear light (as every translucent mark).
  return notation_palette::ink_centred(
      notation_palette::layout_symbol(*mark, theme::from_unmultiplied(in.color[0], in.color[1], in.color[2], 210),
                                      in.size * in.page_scale * ns::info(*mark).scale),
      pointer);
}

}  // namespace client::ui::chrome
