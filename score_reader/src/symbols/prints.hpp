#pragma once
// Glyph prints of known music fonts: a table compiled into the program, from which a font that
// hides its name is recognised by the prints of its glyphs, and a glyph still unknown is recoded
// to the code, character and name it has in the known font. The table's text:
//   # comment
//   !k text            symbol number k is the symbol with that canonical text
//   @Font name         the glyph lines that follow belong to that font
//   <hex print> code|unicode|name k
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score_reader/src/primitives.hpp"

namespace score_reader::symbols {

struct KnownGlyph {
  uint32_t code = 0;
  std::optional<uint32_t> unicode;
  std::optional<std::string> name;
  std::string symbol;  // canonical text
};

// A parsed prints table; the program's own is `glyph_prints()`.
class PrintsTable {
 public:
  static PrintsTable parse(std::string_view text);

  const KnownGlyph* find(std::string_view font, uint64_t print) const;
  // The font the prints come from: the one font holding every print the table knows of them,
  // with at least five of them; none on a tie.
  std::optional<std::string> font_by_prints(std::vector<uint64_t> prints) const;
  // The glyph recoded as the known font shows it, when its symbol is unknown and the recoded
  // glyph classifies as the table says; `prints_off` stands for the diagnostic switch.
  std::optional<primitives::MusicGlyph> identify(const primitives::MusicGlyph& glyph, uint64_t print,
                                                 bool prints_off = false) const;
  // Whether `identify` can recode the glyph at all, decided without a table: a caller asks this
  // first so that a page whose glyphs all classify never reads the program's table.
  static bool may_identify(const primitives::MusicGlyph& glyph, bool prints_off = false);

  std::size_t glyph_count() const { return glyphs_.size(); }
  struct Row {
    std::string font;
    uint64_t print;
    KnownGlyph glyph;
  };
  std::vector<Row> rows() const;
  std::vector<std::string> fonts() const;

 private:
  struct Entry {
    std::string font;
    uint64_t print;
    KnownGlyph glyph;
  };
  std::vector<Entry> glyphs_;  // sorted by (font, print)
  // (print, place in glyphs_) of every row but those of "MScore" and "Type3 Sonata", sorted:
  // the fonts holding a print, in font order.
  std::vector<std::pair<uint64_t, uint32_t>> fonts_of_;
};

// The program's table, parsed on first use.
const PrintsTable& glyph_prints();
// True when SCORE_READER_NO_PRINTS is exactly "1" (read once).
bool prints_switched_off();

// The font names of the kinds that hide a music font: "CairoFont-0-0", "TT1A2Bt00", "TT5Fo00*1".
bool print_candidate(std::string_view font);

// The symbol texts the table numbers, in number order.
const std::vector<std::string>& print_symbol_texts();

}  // namespace score_reader::symbols
