/*
 * Builds the centred text shape that shows the notation mark in hand at the pointer, or nothing
 * when the tool, write access, mark or sizes don't allow one.
 */
#include "client/src/chrome/armed_glyph.hpp"

#include <string>

#include "client/src/theme/color.hpp"

namespace client::chrome {

std::optional<theme::TextShape> armed_glyph(const ArmedGlyphInput& in, theme::Vec2 pointer) {
  namespace ns = shared::notation_stamp;
  if (!in.notation_tool || !in.writable) return std::nullopt;
  // The toolbar's mark wins; the held one counts only when the toolbar has none.
  const std::optional<ns::NotationSymbol> mark = in.toolbar_mark ? in.toolbar_mark : in.held_mark;
  if (!mark || in.size <= 0 || in.page_scale <= 0) return std::nullopt;
  const ns::SymbolInfo& info = ns::info(*mark);
  theme::TextShape t;
  t.pos = pointer;
  t.anchor = {0.5f, 0.5f};
  t.text = std::string(info.glyph);
  // Size 20 at page scale 1.5 with a symbol scale of 1 gives 30.
  t.size = in.size * in.page_scale * info.scale;
  t.family = info.font == ns::SymbolFont::Music    ? theme::Family::Smufl
             : info.font == ns::SymbolFont::Italic ? theme::Family::Italic
                                                   : theme::Family::Proportional;
  // The tool's colour at alpha 210, premultiplied in linear light (as every translucent mark).
  t.color = theme::from_unmultiplied(in.color[0], in.color[1], in.color[2], 210);
  t.ink_aligned = true;
  return t;
}

}  // namespace client::chrome
