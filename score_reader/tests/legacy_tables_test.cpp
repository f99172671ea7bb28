// The glyph tables of fonts that follow neither SMuFL nor the Maestro layout, read through the
// classification every glyph goes through.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/src/symbols/legacy.hpp"

using namespace score_reader::symbols;
using score_reader::primitives::MusicGlyph;

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

struct Named {
  const char* font;
  uint32_t code;
  uint32_t unicode;
  std::optional<std::string> name;
  const char* want;
};

TEST(LegacyTables, ClassifiedByFontAndCharacter) {
  const std::vector<Named> cases = {
      // capella: the character's Mac Roman byte, or its own low byte in capella3Regular.
      {"capella3", 0x8B, 0x00E3, std::nullopt, "Unknown"},
      {"capella3Regular", 0xE3, 0x00E3, std::nullopt, "Head(Whole)"},
      {"capella3", 0x41, 0x0041, std::nullopt, "Clef(G)"},
      {"capella3", 0xE5, 0xF0E5, std::nullopt, "Head(Black)"},
      // Glyph numbers, from the code of an Identity font or from a "g" name, through either order.
      {"capella3 Identity-H", 29, kNone, std::nullopt, "Clef(G)"},
      {"capella3 Identity-H (glyph order B)", 20, kNone, std::nullopt, "Clef(G)"},
      {"capella3 (glyph order B)", 0, kNone, std::string("g20"), "Clef(G)"},
      {"capella3", 0, kNone, std::string("g+155"), "Head(Whole)"},
      {"capella3", 0, kNone, std::string("g20"), "Digit(8)"},
      {"capella3", 0, kNone, std::string("gx"), "Unknown"},
      {"capella3", 0, kNone, std::string("g70000"), "Unknown"},
      // NoteWorthy: the character below U+0080, else the code; two punctuation marks are flags.
      {"NWCV15", 0x6B, 0x006B, std::nullopt, "Head(Black)"},
      {"NWCV15", 0x6B, 0x2021, std::nullopt, "Flag { up: false, count: 1 }"},
      {"NWCV15", 0x6B, 0x201A, std::nullopt, "Flag { up: true, count: 1 }"},
      {"NWCV15", 0x4F, 0x00F8, std::nullopt, "GraceSlash"},
      {"NWCV15", 0x4E, kNone, std::nullopt, "GraceHead"},
      {"NWCV15", 0x6F, 0x6F, std::nullopt, "Rest(Eighth)"},
      {"NWCV15", 0x16B, kNone, std::nullopt, "Unknown"},
      {"NWCV15", 0x70, 0x70, std::nullopt, "Rest(Sixteenth)"},
      // MuseScore's older font.
      {"MScore-20", 0, 0xE12D, std::nullopt, "Head(Black)"},
      {"MScore-20", 0, 0xE10B, std::nullopt, "Rest(ThirtySecond)"},
      {"MScore-20", 0, 0xE19E, std::nullopt, "Clef(G)"},
      {"MScore-20", 0, 0xE1FF, std::nullopt, "Unknown"},
      // TTKStava, AloisenNew, ExtraSymbols.
      {"TTKStava", 0, 0xE019, std::nullopt, "Rest(Quarter)"},
      {"TTKStava", 0, 0xE08B, std::nullopt, "Digit(9)"},
      {"TTKStava", 0, 0xE0AB, std::nullopt, "Ignored"},
      {"AloisenNew", 0, 0x22, std::nullopt, "Accidental(Flat)"},
      {"AloisenNew", 0, 0xF3, std::nullopt, "TupletDigit(3)"},
      {"AloisenNew", 0, 'e', std::nullopt, "Rest(Sixteenth)"},
      {"ExtraSymbols", 0, 'n', std::nullopt, "Accidental(Natural)"},
      {"ExtraSymbols", 0, 'x', std::nullopt, "Unknown"},
      // Mup: by the code.
      {"Type3 Mup", 71, kNone, std::nullopt, "Head(Black)"},
      {"Type3 Mup", 80, kNone, std::nullopt, "Rest(ThirtySecond)"},
      {"Type3 Mup", 72, kNone, std::nullopt, "Flag { up: false, count: 1 }"},
      {"Type3 Mup", 99, kNone, std::nullopt, "Unknown"},
      // MusiXTeX: by the code; beam pieces are left to the beam drawing.
      {"TeXMUSIX20-Regular", 160, 0x00A0, std::nullopt, "Ignored"},
      {"TeXMUSIX20-Regular", 188, kNone, std::nullopt, "Unknown"},
      {"TeXMUSIX20-Regular", 42, kNone, std::nullopt, "Flag { up: true, count: 3 }"},
      {"TeXMUSIX20-Regular", 46, kNone, std::nullopt, "Flag { up: false, count: 2 }"},
      {"TeXMUSIX20-Regular", 83, 'S', std::nullopt, "CommonTime"},
      {"TeXMUSIX20-Regular", 76, kNone, std::nullopt, "Clef(C)"},
  };
  for (const Named& c : cases)
    EXPECT_EQ(classify_named(c.font, c.code, c.unicode, c.name).text(), c.want)
        << c.font << " code " << c.code << " U+" << std::hex << c.unicode << " " << c.name.value_or("");
}

TEST(LegacyTables, WidthsDecideCapellaAndTefGlyphs) {
  struct Case {
    const char* font;
    uint32_t code;
    uint32_t unicode;
    float advance;
    const char* want;
  };
  const std::vector<Case> cases = {
      // capella: the byte and a width within 1.5 % (at least 1.5) of the row's.
      {"capella3", 0x41, 0x41, 656, "Clef(G)"},
      {"capella3", 0x41, 0x41, 665.5f, "Clef(G)"},
      {"capella3", 0x41, 0x41, 667, "Unknown"},
      {"capella3", 0xE4, 0xF0E4, 325, "Head(Half)"},
      {"capella3", 0x2E, 0x2E, 471.4f, "Dot"},
      {"capella3", 0x2E, 0x2E, 200, "Unknown"},
      // tef: the code and a width within 1.5.
      {"tef1", 91, 91, 573, "Clef(G)"},
      {"tef1", 91, 91, 574.4f, "Clef(G)"},
      {"tef1", 91, 91, 575, "Unknown"},
      {"tefnotes", 138, 138, 300, "Head(Diamond)"},
      {"tef1", 99, 99, 300, "Unknown"},
  };
  for (const Case& c : cases) {
    MusicGlyph g;
    g.font = c.font;
    g.code = c.code;
    g.unicode = c.unicode;
    g.advance = c.advance;
    EXPECT_EQ(classify_glyph(g).text(), c.want) << c.font << " " << c.code << " width " << c.advance;
  }
}

TEST(LegacyTables, EveryCapellaWidthRowAgreesWithTheByteTable) {
  // Each width row's byte names a symbol; the rows' own widths classify as that symbol.
  int rows = 0;
  for (int b = 0; b <= 0xFF; ++b) {
    Symbol by_byte = legacy::capella(uint8_t(b));
    for (float w = 150; w <= 760; w += 1) {
      Symbol s = legacy::capella_width(uint8_t(b), w);
      if (s.is(SymbolKind::Unknown)) continue;
      EXPECT_EQ(s, by_byte) << std::hex << b;
      ++rows;
      break;
    }
  }
  // The 50 rows name 50 distinct bytes.
  EXPECT_EQ(rows, 50);
}

}  // namespace

namespace {

TEST(MaestroLayout, CodesNamesAndUnicodeComeBackToTheLayoutCharacter) {
  const std::vector<Named> cases = {
      {"Maestro", 0x26, kNone, std::nullopt, "Clef(G)"},
      {"Opus", 0x4B, 0x4B, std::nullopt, "Flag { up: true, count: 3 }"},
      {"Maestro", 0x4B, 0x4B, std::nullopt, "Flag { up: false, count: 2 }"},
      // A symbol font's private range, through Mac Roman.
      {"Maestro", 0x26, 0xF026, std::nullopt, "Clef(G)"},
      {"Sonata", 0xCE, 0xF0CE, std::nullopt, "Rest(Quarter)"},
      {"Maestro", 0x4F, 0xF04F, std::nullopt, "Head(Diamond)"},
      // Glyph numbers of the Maestro font.
      {"Maestro", 0, kNone, std::string("g2"), "Ignored"},
      {"Maestro", 0, kNone, std::string("g9"), "Clef(G)"},
      {"Maestro", 0, kNone, std::string("g+177"), "Head(Black)"},
      {"Maestro", 0, kNone, std::string("g3"), "Unknown"},
      // The Symbol encoding's character of the byte below the code stands for the code.
      {"Maestro", 0x42, 0x0391, std::nullopt, "Clef(C)"},
      {"Maestro", 0x23, 0x2200, std::nullopt, "Accidental(Sharp)"},
      // The whole rest on "!" without a character.
      {"Maestro", 0x21, kNone, std::nullopt, "Rest(Whole)"},
      {"Maestro", 0x21, 0xFFFD, std::nullopt, "Rest(Whole)"},
      // A replacement character leaves the code to speak.
      {"Maestro", 0xB5, 0xFFFD, std::nullopt, "Accidental(Natural)"},
      // Maestro's own additions, and Opus-like fonts' differences.
      {"Maestro", 0x41, 0x41, std::nullopt, "Accidental(Flat)"},
      {"Sonata", 0x41, 0x41, std::nullopt, "Unknown"},
      {"Maestro", 0xA0, 0x2020, std::nullopt, "Clef(G8va)"},
      {"Opus", 0x6F, 0x6F, std::nullopt, "Ignored"},
      {"Opus", 0xDD, 0x2039, std::nullopt, "Accidental(DoubleSharp)"},
      {"Sonata", 0xDC, 0x2039, std::nullopt, "Accidental(DoubleSharp)"},
      {"Sonata", 0xDD, 0x2039, std::nullopt, "Unknown"},
      {"OpusOrnaments", 0xB4, 0xA5, std::nullopt, "Ornament(Trill)"},
      // The Type 3 copies of Sonata.
      {"Type3 Sonata", 0x45, 0x45, std::nullopt, "Note { head: Black, up: false, flags: 1 }"},
      {"Type3 Sonata", 0xA3, 0xA3, std::nullopt, "TupletDigit(3)"},
      {"Type3 Sonata", 0x21, kNone, std::string("exclam"), "Clef(G8vb)"},
      {"Type3 Sonata", 0x30, 0x30, std::nullopt, "Digit(0)"},
      // Opus Special.
      {"OpusSpecial", 0x2122 & 0xFF, 0x2122, std::nullopt, "Dot"},
      {"OpusSpecial", 0xBD, 0xF0BD, std::nullopt, "Ignored"},
      {"OpusSpecial", 0x41, 0x41, std::nullopt, "Unknown"},
      {"OpusSpecial", 0x7E, 0x7E, std::nullopt, "Head(HollowDiamond)"},
      {"OpusSpecial", 0xD2, kNone, std::nullopt, "Ottava { octaves: 1, down: Some(false) }"},
      {"OpusSpecial", 0xDA, kNone, std::nullopt, "Ignored"},
  };
  for (const Named& c : cases)
    EXPECT_EQ(classify_named(c.font, c.code, c.unicode, c.name).text(), c.want)
        << c.font << " code " << std::hex << c.code << " U+" << c.unicode << " " << c.name.value_or("");
}

TEST(MaestroLayout, OpusGlyphNumbersAndOpusSpecialWidths) {
  struct Case {
    uint32_t code;
    const char* name;
    float advance;
    const char* want;
  };
  // "Opus" glyphs named by number: the row's character when the width agrees within 1.5.
  const std::vector<Case> cases = {
      {0x26, "g71", 800, "Clef(G)"}, {0x26, "g71", 801.5f, "Clef(G)"},
      {0x26, "g71", 802, "Unknown"}, {0x4B, "g17", 337, "Flag { up: true, count: 3 }"},
      {0x20, "g99", 300, "Unknown"},
  };
  for (const Case& c : cases) {
    MusicGlyph g;
    g.font = "Opus";
    g.code = c.code;
    g.name = c.name;
    g.advance = c.advance;
    EXPECT_EQ(classify_glyph(g).text(), c.want) << c.name << " " << c.advance;
  }
  EXPECT_EQ(legacy::opus_special_width(0xF0E3, 525), legacy::WidthAnswer::Within);
  EXPECT_EQ(legacy::opus_special_width(0xF0E3, 526), legacy::WidthAnswer::Other);
  EXPECT_EQ(legacy::opus_special_width(0xF041, 520), legacy::WidthAnswer::NotListed);
}

}  // namespace

namespace {

TEST(LegacyTables, NoteWorthyRecognisedByItsGlyphMeasures) {
  using legacy::OutlineSummary;
  const OutlineSummary two{1, {14, 7, 250, 383}, 277}, i{2, {0, -98, 320, 96}, 317}, j{2, {0, -112, 244, 104}, 240},
      k{1, {-1, -104, 243, 98}, 237}, z{1, {0, -44, 92, 47}, 92}, other{1, {0, 0, 500, 500}, 500};
  const std::map<uint8_t, OutlineSummary> five = {{0x32, two}, {0x69, i}, {0x6A, j}, {0x6B, k}, {0x7A, z}};
  auto found = legacy::noteworthy_outline_subset("TT3Ft00", five);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 5u);
  EXPECT_EQ(found->at(0x6B), U'k');
  // Too many unknown glyphs, no head, another name pattern, or one measure off: not NoteWorthy.
  auto with = [&](std::map<uint8_t, OutlineSummary> m, uint8_t code, OutlineSummary s) {
    m[code] = s;
    return m;
  };
  EXPECT_FALSE(legacy::noteworthy_outline_subset("TT3Ft00", with(with(five, 1, other), 2, other)));
  EXPECT_TRUE(legacy::noteworthy_outline_subset("TT3Ft00", with(five, 1, other)));
  EXPECT_FALSE(legacy::noteworthy_outline_subset("TT3Ft00", {{0x32, two}, {0x7A, z}, {0x33, two}, {0x34, z}}));
  EXPECT_FALSE(legacy::noteworthy_outline_subset("TT3Fo00", five));
  OutlineSummary off = i;
  off.advance = 318;
  EXPECT_FALSE(legacy::noteworthy_outline_subset("TT3Ft00", with(with(five, 0x69, off), 0x6A, other)));
}

}  // namespace

TEST(LegacyTables, CorkPositionsOfNamesAndCharacters) {
  using score_reader::symbols::legacy::cork_position;
  using score_reader::symbols::legacy::musixtex_char_code;
  const std::pair<const char*, std::optional<uint8_t>> names[] = {
      {"grave", 0}, {"ffl", 31}, {"sfthyphen", 127}, {"Abreve", 128}, {"SS", 223}, {"germandbls", 255},
      {"A", std::nullopt}, {"", std::nullopt}};
  for (const auto& [name, want] : names) EXPECT_EQ(cork_position(name), want) << name;
  const std::pair<char32_t, std::optional<uint8_t>> chars[] = {
      {U'\u00DF', 255}, {U'\u0152', 215}, {U'\u00FF', 184}, {U'`', 0},        {U'\u00C0', 192},
      {U'\uFB02', 29},  {U'\u2030', 24},  {U'\u00D7', std::nullopt}, {U'A', std::nullopt}, {U'\u00F7', std::nullopt}};
  for (const auto& [c, want] : chars) EXPECT_EQ(musixtex_char_code(c), want) << uint32_t(c);
  // The table knows exactly its hundred and two characters.
  std::size_t known = 0;
  for (char32_t c = 0; c < 0x10000; ++c) known += musixtex_char_code(c).has_value();
  EXPECT_EQ(known, 102u);
}
