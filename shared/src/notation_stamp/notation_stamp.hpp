#pragma once
// The attributes of every notation symbol, the palette groups, and the placed notation stamp.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/src/fields.hpp"
#include "shared/src/mark_point/mark_point.hpp"
#include "shared/src/notation_stamp/notation_symbol.hpp"

namespace shared::notation_stamp {

inline constexpr std::size_t kSymbolCount = 99;

enum class SymbolFont { Plain, Music, Italic };
TESSALINE_ENUM(SymbolFont, Plain, Music, Italic)

enum class NotationGroup {
  Accidentals,
  NotesStemUp,
  NotesStemDown,
  DottedNotesAndRests,
  Rests,
  Dynamics,
  TempoAndExpression,
  Articulations,
  Ornaments,
  BreathsAndPauses,
  RepeatsAndNavigation,
  ClefsAndTime,
  Octave
};
TESSALINE_ENUM(NotationGroup, Accidentals, NotesStemUp, NotesStemDown, DottedNotesAndRests, Rests, Dynamics,
               TempoAndExpression, Articulations, Ornaments, BreathsAndPauses, RepeatsAndNavigation, ClefsAndTime,
               Octave)
inline constexpr std::size_t kGroupCount = 13;

struct SymbolInfo {
  std::string_view name;
  std::string_view glyph;  // drawn in `font`
  std::string_view label;  // for people
  std::string_view ascii_text;
  float scale;  // applied to the stamp's size when drawn
  NotationGroup group;
  SymbolFont font;
};

const SymbolInfo& info(NotationSymbol s);
inline std::string_view name(NotationSymbol s) { return info(s).name; }
inline std::string_view glyph(NotationSymbol s) { return info(s).glyph; }
inline std::string_view label(NotationSymbol s) { return info(s).label; }
inline std::string_view ascii_text(NotationSymbol s) { return info(s).ascii_text; }
inline float scale(NotationSymbol s) { return info(s).scale; }
inline NotationGroup group(NotationSymbol s) { return info(s).group; }
inline SymbolFont font(NotationSymbol s) { return info(s).font; }
// The symbol whose name equals the text with ASCII letters compared without case; nothing trimmed.
std::optional<NotationSymbol> from_name(std::string_view text);

std::string_view title(NotationGroup g);
// The group's symbols in palette order.
std::span<const NotationSymbol> members(NotationGroup g);

struct NotationStampData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  std::array<float, 2> pos = {0.0f, 0.0f};  // the symbol's centre
  NotationSymbol symbol = NotationSymbol::Fermata;
  std::array<std::uint8_t, 4> color = {0, 0, 0, 255};
  float size = 20.0f;
  TESSALINE_RECORD(NotationStampData, id, author, page_index, pos, symbol, color, size)
  TESSALINE_FIELD_OPTIONS(base::defaulted("color"), base::defaulted("size"))
  bool operator==(const NotationStampData&) const = default;

  template <class F>
  void map_points(F&& f) {
    mark_point::map_point(pos, f);
  }
};

}  // namespace shared::notation_stamp
