#pragma once
// What the notation toolbar and its picker share while they are drawn: the fade of a colour, a
// mark's glyph in a cell, the ids of a key's parts and the lit look of a key. Only their files
// include it (notation_gui.cpp, notation_picker_gui.cpp).
#include <algorithm>
#include <cstdint>
#include <string>

#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/chrome/paint.hpp"
#include "client/src/notation_palette/notation_palette.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"

namespace client::ui::chrome::notation_parts {

namespace ns = shared::notation_stamp;
using namespace theme;

inline Color32 faded(Color32 c, float k) {
  k = std::clamp(k, 0.0f, 1.0f);
  return {round_channel(c.r * k), round_channel(c.g * k), round_channel(c.b * k), round_channel(c.a * k)};
}

// A mark's glyph in a cell, as the palette draws its cells: 24 points times the mark's factor,
// shrunk until its ink fits the cell less 5 on each side, centred on its ink.
inline TextShape mark_glyph(NotationSymbol s, Rect cell, Color32 ink) { return notation_palette::symbol_in_cell(cell, s, ink); }

inline uint32_t sub_id(uint32_t id, uint32_t salt) { return id ^ salt; }

// The lit look shared by an armed mark and a held recent mark: glow, gradient and edge.
inline void lit_body(Shapes& out, Rect body, float radius, float hover, float amount, AppTheme th, bool glow) {
  const KeyColors c = key_colors(th);
  const bool rosewood = th == AppTheme::DarkRosewood;
  if (glow) {
    const float a = std::min(255.0f, (rosewood ? 70.0f : 50.0f) * amount * (0.45f * hover + 0.55f));
    out.push_back(ShadowShape{body,
                              radius,
                              {0, 1},
                              8 + 8 * hover,
                              0,
                              glow_color(rosewood ? rgb(0xFF, 0xC9, 0x78) : c.accent_edge, a)});
  }
  const auto [top, bottom] = theme::primary_fill_stops(th, hover);
  for (auto& g : gradient_shapes(body, faded(top, amount), faded(bottom, amount), radius)) out.push_back(std::move(g));
  out.push_back(RectShape{body, radius, kTransparent, {1, faded(rosewood ? c.lit_outline : c.accent_edge, amount)}});
}

}  // namespace client::ui::chrome::notation_parts
