/*
 * Gives each symbol its text, its line figure or both, and derives the half extents and the hit
 * box from them. Everything is in units of the stamp's size until hit multiplies by it. The
 * changes of symbol return a new stamp, or none where the change does not apply.
 */
#include "shared/src/violin_stamp/stamp_layout.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/src/utf8.hpp"
#include "shared/src/stamp_ink/stamp_ink.hpp"

namespace shared::violin_stamp {

namespace {

struct Face {
  std::string_view text;  // empty: a glyph
  float font;
};

// Indexed by the number of the symbol, so the rows must keep the enumerator order. A row left out
// at the end would compile and become an empty text.
constexpr Face kFaces[27] = {
    {"", 0},
    {"", 0},
    {"\U0001D112", 1.0f},
    {"Fr.", 0.6f},
    {"Pt.", 0.6f},
    {"\u00bd Pos.", 0.55f},
    {"I\u00aa", 0.7f},
    {"II\u00aa", 0.7f},
    {"III\u00aa", 0.7f},
    {"IV\u00aa", 0.7f},
    {"V\u00aa", 0.7f},
    {"VI\u00aa", 0.7f},
    {"VII\u00aa", 0.7f},
    {"I", 0.5f},
    {"II", 0.5f},
    {"III", 0.5f},
    {"IV", 0.5f},
    {"sul G", 0.55f},
    {"sul D", 0.55f},
    {"sul A", 0.55f},
    {"sul E", 0.55f},
    {"+", 1.0f},
    {"", 0},
    {"col legno", 0.55f},
    {"ricochet", 0.55f},
    {"con sord.", 0.55f},
    {"senza sord.", 0.55f},
};

}  // namespace

std::string_view symbol_text(ViolinSymbol s) { return kFaces[static_cast<std::size_t>(s)].text; }
float font_factor(ViolinSymbol s) { return kFaces[static_cast<std::size_t>(s)].font; }

std::vector<GlyphPrimitive> glyph(ViolinSymbol s) {
  using G = GlyphPart;
  switch (s) {
    case ViolinSymbol::DownBow:
      return {{G::Bar, -0.32f, -0.30f, 0.32f, -0.16f},
              {G::Line, -0.28f, -0.20f, -0.28f, 0.30f},
              {G::Line, 0.28f, -0.20f, 0.28f, 0.30f}};
    case ViolinSymbol::UpBow: return {{G::Line, -0.26f, -0.32f, 0, 0.32f}, {G::Line, 0, 0.32f, 0.26f, -0.32f}};
    // Only the ring: the numeral inside it comes from symbol_text, so these four symbols have both
    // a text and a glyph.
    case ViolinSymbol::StringI:
    case ViolinSymbol::StringII:
    case ViolinSymbol::StringIII:
    case ViolinSymbol::StringIV: return {{G::Circle, 0, 0, 0.5f, 0}};
    case ViolinSymbol::SnapPizz: return {{G::Circle, 0, 0.1f, 0.26f, 0}, {G::Line, 0, -0.40f, 0, 0.10f}};
    default: return {};
  }
}

// Half the width and half the height of the box around the centre, large enough for the text and
// the glyph together.
std::pair<float, float> half_ratio(ViolinSymbol s) {
  std::pair<float, float> r{0, 0};
  const Face& f = kFaces[static_cast<std::size_t>(s)];
  if (!f.text.empty()) {
    const std::string key = "violin:" + std::string(f.text);
    // Without shared ink extents the box is estimated at 0.6 of the font size per character: "sul
    // G" gives 5 * 0.6 * 0.55 / 2 = 0.825 by 0.275.
    r = stamp_ink::glyph_ratio(key).value_or(
        std::pair{static_cast<float>(base::utf8_scalar_count(f.text)) * 0.6f * f.font * 0.5f, f.font * 0.5f});
  }
  for (const GlyphPrimitive& p : glyph(s)) {
    float hx, hy;
    if (p.part == GlyphPart::Circle) {
      hx = std::fabs(p.a) + p.c;
      hy = std::fabs(p.b) + p.c;
    } else {
      hx = std::max(std::fabs(p.a), std::fabs(p.c));
      hy = std::max(std::fabs(p.b), std::fabs(p.d));
    }
    r.first = std::max(r.first, hx);
    r.second = std::max(r.second, hy);
  }
  return r;
}

bool hit(ViolinSymbol s, float x, float y, float size, float px, float py) {
  const auto [hx, hy] = half_ratio(s);
  return std::fabs(px - x) <= size * hx && std::fabs(py - y) <= size * hy;
}

std::optional<ViolinStampData> ViolinStampData::with_symbol(ViolinSymbol other) const {
  // A stamp changes only within its family; the same symbol again gives an equal copy.
  if (family(other) != family(symbol)) return std::nullopt;
  ViolinStampData out = *this;
  out.symbol = other;
  return out;
}

// Swaps down-bow and up-bow; other symbols have no counterpart and give none.
std::optional<ViolinStampData> ViolinStampData::flipped() const {
  if (symbol != ViolinSymbol::DownBow && symbol != ViolinSymbol::UpBow) return std::nullopt;
  ViolinStampData out = *this;
  out.symbol = symbol == ViolinSymbol::DownBow ? ViolinSymbol::UpBow : ViolinSymbol::DownBow;
  return out;
}

}  // namespace shared::violin_stamp
