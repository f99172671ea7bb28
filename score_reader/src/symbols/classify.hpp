#pragma once
// Which music symbol a shown glyph is, from what the PDF says of it: the font's name picks a
// family, and each family has its own rule and table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/fields.hpp"
#include "score_reader/src/primitives.hpp"
#include "score_reader/src/symbols/symbol.hpp"

namespace score_reader::symbols {

enum class FontFamily : uint8_t {
  Smufl,
  MaestroLayout,
  OpusSpecial,
  Feta,
  MscoreLegacy,
  Mscore,
  MscoreText,
  OpusChords,
  Capella,
  NoteWorthy,
  TtkStava,
  AloisenNew,
  ExtraSymbols,
  Mup,
  MusixTex,
  MusixTexSpecial,
  MusixTexSlur,
  FiguredBass,
  NotMusic,
};
TESSALINE_ENUM(FontFamily, Smufl, MaestroLayout, OpusSpecial, Feta, MscoreLegacy, Mscore, MscoreText, OpusChords,
               Capella, NoteWorthy, TtkStava, AloisenNew, ExtraSymbols, Mup, MusixTex, MusixTexSpecial, MusixTexSlur,
               FiguredBass, NotMusic)

// Glyph names written from the user's corrections begin with this prefix.
inline constexpr std::string_view kOverridePrefix = "tessaline-override:";

inline constexpr uint32_t kNoChar = 0xFFFFFFFFu;

FontFamily family(std::string_view font);

// The symbol of a shown glyph; Unknown when no rule applies.
Symbol classify_glyph(const primitives::MusicGlyph& glyph);
// The family rules alone. `unicode` is kNoChar for none.
Symbol classify_named(std::string_view font, uint32_t code, uint32_t unicode, const std::optional<std::string>& name);

// The SMuFL code point a glyph name stands for in a SMuFL font whose own Unicode is not one.
std::optional<char32_t> smufl_renamed(std::string_view font, const std::optional<std::string>& name, uint32_t unicode);
// "uniXXXX", the printable ASCII glyph names and the Mac Roman upper-half names.
std::optional<char32_t> glyph_name_char(std::string_view name);
std::optional<char32_t> mac_roman_named(std::string_view name);
char32_t mac_roman(uint8_t byte);
// Notes drawn with letters inside tempo marks by a few text fonts.
std::optional<char32_t> text_font_note(std::string_view font, char32_t c);
// The text a jazz text font's private-use character prints: MuseJazz Text sets the digits, signs
// and words of a chord symbol's suffix (superscript "7", "♭", "sus", "Δ", ...) at code
// points of its own. Empty for any other character or font.
std::u32string_view text_font_chars(std::string_view font, char32_t c);
std::optional<std::string> sibelius_font_alias(std::string_view font);
std::string type3_font_name(const std::vector<std::string>& glyph_names);
bool lilypond_font_name(const std::vector<std::string>& glyph_names);
bool is_harp(std::string_view font);
bool is_finale(std::string_view font);
bool ink_right(const primitives::MusicGlyph& glyph);

// A glyph of a font without usable encoding, known by its outline measures.
struct OutlineSummary {
  int16_t contours = 0;
  int16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  uint16_t advance = 0;
  friend bool operator==(const OutlineSummary&, const OutlineSummary&) = default;
};
struct OutlineRow {
  std::string_view font;
  OutlineSummary summary;
  char32_t character;
};
// A glyph of the Maestro font known by its outline measures: its glyph name.
struct NamedOutlineRow {
  std::string_view name;
  OutlineSummary summary;
};
// The character of a glyph of a known font from its outline measures: the exact rows of the font,
// then its fuzzy rows (measures within 2, only when one row alone matches), then for "Bravura"
// and "Maestro" those fonts' own rows.
std::optional<char32_t> std_outline_glyph(std::string_view font, const OutlineSummary& summary);
// The same over given tables (the exact rows, the fuzzy rows, Bravura's rows and Maestro's).
std::optional<char32_t> std_outline_glyph(std::string_view font, const OutlineSummary& summary,
                                          const std::vector<OutlineRow>& exact, const std::vector<OutlineRow>& fuzzy,
                                          const std::vector<OutlineRow>& bravura,
                                          const std::vector<NamedOutlineRow>& maestro = {});
// The exact rows of fonts known by their measures (Opus, Helsinki and their kin): none can be had
// here, so the table is empty.
const std::vector<OutlineRow>& std_outline_exact_rows();
// The rows the program carries for Bravura (drawn from the font by our generator).
const std::vector<OutlineRow>& bravura_outline_rows();
// A Maestro glyph by its measures: the first row within 2 whose contour count is equal, when no
// later row matches as well; its character is that of its glyph name.
std::optional<char32_t> maestro_by_outline(const OutlineSummary& summary, const std::vector<NamedOutlineRow>& rows);

}  // namespace score_reader::symbols
