#pragma once
// Hit boxes of stamped glyphs: half-width and half-height as fractions of the stamp's size, one
// row per glyph, measured from the glyphs' ink in the fonts the painters use, so that a narrow
// glyph such as a staccato dot is not hit far beside its ink.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "shared/src/notation_stamp/notation_symbol.hpp"

namespace shared::stamp_ink {

struct ZorvGlyph {
  std::string label;  // P, I, M, A, X
};
struct LhGlyph {
  std::string label;  // F1..F4, F0, X
};
struct StringGlyph {
  std::string label;
};
struct AccidentalGlyph {
  std::string name;  // Sharp, Flat, Natural
};
struct NotationGlyph {
  notation_stamp::NotationSymbol symbol;
};

// The ratios of a key such as "zorv:P" or "piano:(R1)"; none for a key without a row.
std::optional<std::pair<float, float>> glyph_ratio(std::string_view key);

struct StampGlyph {
  std::variant<ZorvGlyph, LhGlyph, StringGlyph, AccidentalGlyph, NotationGlyph> glyph;

  // The key in the ratio table; none for a string number other than X.
  std::optional<std::string> key() const;
  // (half-width, half-height) ratios: 0.74 each for a string number other than X, 0.5 each for a
  // glyph without a row.
  std::pair<float, float> half_ratio() const;
  // Both bounds inclusive.
  bool hit(float cx, float cy, float size, float px, float py) const;
};

}  // namespace shared::stamp_ink
