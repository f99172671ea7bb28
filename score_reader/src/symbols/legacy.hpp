#pragma once
// The tables of the Maestro-layout fonts, Opus Special, and the legacy fonts (MuseScore's older
// fonts, tef, capella, NoteWorthy, TTKStava, AloisenNew, ExtraSymbols, Mup, MusiXTeX). The
// family rules consult them through these functions; a table without rows knows nothing.
#include <cstdint>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score_reader/src/primitives.hpp"
#include "score_reader/src/symbols/symbol.hpp"

namespace score_reader::symbols::legacy {

Symbol maestro_layout(std::string_view font, uint32_t code, uint32_t unicode, const std::optional<std::string>& name);
Symbol opus_special(uint32_t unicode);
// The character of a glyph number of the Maestro font.
std::optional<char32_t> maestro_by_index(uint32_t number);
// Whether an Opus Special character has the width that font gives it (within 5 thousandths).
enum class WidthAnswer : uint8_t { NotListed, Within, Other };
WidthAnswer opus_special_width(uint32_t character, float width);
// The Unicode value an Opus glyph number of that width stands for.
std::optional<uint32_t> opus_glyph_number(uint16_t number, float width);
// Whether the Opus glyph-number table has the character with a width within 5.
bool opus_glyph_table_agrees(uint32_t character, float width);
std::optional<Symbol> mscore(uint32_t unicode);
Symbol tef(uint32_t code, float width);
std::optional<uint8_t> capella_byte(const primitives::MusicGlyph& glyph);
// The capella byte of a glyph: from its glyph number (its name "g<n>", or its code in an Identity
// font) through the glyph-order table of the font, or from its character.
std::optional<uint8_t> capella_byte(std::string_view font, uint32_t code, uint32_t unicode,
                                    const std::optional<std::string>& name);
Symbol capella_width(uint8_t byte, float width);
Symbol capella(uint8_t byte);
Symbol family_table(std::string_view family_name, uint32_t code, uint32_t unicode);
Symbol musixtex(uint32_t code);
// The nominal width in ems of a MusiXTeX glyph whose width the font-name tests rely on.
std::optional<float> musixtex_nominal_width(uint32_t code);
// MusiXTeX fonts are laid out in TeX's Cork (T1) encoding: the position of one of its glyph names
// (of positions 0 to 31 and 127 to 255), and the position of a character that a WinAnsi or Mac
// Roman decoding of such a font gives.
std::optional<uint8_t> cork_position(std::string_view glyph_name);
std::optional<uint8_t> musixtex_char_code(char32_t c);

// The Mup Type 3 font: glyph name, code, width range in thousandths of an em, symbol.
struct MupRow {
  const char* name;
  uint32_t code;
  float min_width, max_width;
  Symbol symbol;
};
const std::vector<MupRow>& mup_rows();

// A font's glyph names by code with the font's widths (FirstChar and Widths).
struct NamedWidths {
  const std::map<uint8_t, std::string>& names;
  int64_t first_char;
  const std::vector<float>& widths;
  // The width of a code; none outside the Widths array.
  std::optional<float> width(uint32_t code) const;
};
// A Type 3 copy of the MusiXTeX font: "x<hex>" glyph names and the font's own widths.
bool musixtex_type3_font(const NamedWidths& font);
// A bitmap MusiXTeX font, from its glyphs' codes and widths: the scale of its em when it is one.
std::optional<float> musixtex_bitmap_em(const std::vector<std::pair<uint32_t, float>>& code_widths);
// A NoteWorthy font renamed "TT<hex>t00" whose glyph names and widths are NoteWorthy's.
bool noteworthy_pscript_subset(std::string_view font_name, const NamedWidths& font);

// A TrueType glyph's summary: contour count, box (x min, y min, x max, y max) and advance.
struct OutlineSummary {
  int16_t contours = 0;
  std::array<int16_t, 4> box{};
  uint16_t advance = 0;
  friend bool operator==(const OutlineSummary&, const OutlineSummary&) = default;
};
// A NoteWorthy font renamed "TT<hex>t00" recognised by its glyphs' measures: the character of
// each code whose glyph is one of NoteWorthy's, when enough of them are.
std::optional<std::map<uint8_t, char32_t>> noteworthy_outline_subset(std::string_view font_name,
                                                                     const std::map<uint8_t, OutlineSummary>& glyphs);

}  // namespace score_reader::symbols::legacy
