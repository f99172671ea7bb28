/*
 * Decides whether a pointer touches a stamped glyph. key() spells the glyph as a table key,
 * half_ratio() turns that key into two ratios, and hit() scales them by the stamp's size into a
 * box around its centre. A key spelled differently from its row raises no error: the glyph just
 * falls back to the 0.5 box.
 */
#include "shared/src/stamp_ink/stamp_ink.hpp"

#include <cmath>

#include "base/src/fields.hpp"

namespace shared::stamp_ink {

namespace {

struct Row {
  std::string_view key;
  float half_width;
  float half_height;
};

// Every stamped glyph's row, in one table: written by the measuring tool from the compiled-in
// fonts (client/src/canvas/glyph_ratios), with the rows measured once before kept as they were.
constexpr Row kRatioTable[] = {
#include "shared/src/stamp_ink/ratio_table.inc"
};

}  // namespace

std::optional<std::pair<float, float>> glyph_ratio(std::string_view key) {
  for (const Row& r : kRatioTable) {
    // A plain scan from the top, so of two rows with the same key the first one counts.
    if (r.key == key) return std::pair{r.half_width, r.half_height};
  }
  return std::nullopt;
}

std::optional<std::string> StampGlyph::key() const {
  struct Visit {
    std::optional<std::string> operator()(const ZorvGlyph& g) const { return "zorv:" + g.label; }
    std::optional<std::string> operator()(const LhGlyph& g) const { return "lh:" + g.label; }
    std::optional<std::string> operator()(const StringGlyph& g) const {
      if (g.label == "X") return std::string("string:X");
      return std::nullopt;
    }
    std::optional<std::string> operator()(const AccidentalGlyph& g) const { return "accidental:" + g.name; }
    std::optional<std::string> operator()(const NotationGlyph& g) const {
      // The symbol's value is the index into the name list, so it must be one of the named
      // enumerators.
      return "notation:" + std::string(base::enum_names<notation_stamp::NotationSymbol>()[std::size_t(g.symbol)]);
    }
  };
  return std::visit(Visit{}, glyph);
}

std::pair<float, float> StampGlyph::half_ratio() const {
  const auto k = key();
  if (!k) return {0.74f, 0.74f};
  return glyph_ratio(*k).value_or(std::pair{0.5f, 0.5f});
}

bool StampGlyph::hit(float cx, float cy, float size, float px, float py) const {
  const auto [rw, rh] = half_ratio();
  // A string number at size 20 reaches 20 * 0.74 = 14.8 to each side of the centre.
  return std::abs(px - cx) <= size * rw && std::abs(py - cy) <= size * rh;
}

}  // namespace shared::stamp_ink
