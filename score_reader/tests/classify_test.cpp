// Font families and glyph classification: names, overrides, family rules, the SMuFL and feta
// tables and the outlines of given tables (the tables checked against the fonts themselves are in
// classify_fonts_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/src/symbols/tables.hpp"

using namespace score_reader::symbols;
using score_reader::primitives::MusicGlyph;

namespace {

// Pins glyph classification by example: a font name picks a family, and the font with a glyph's
// name, Unicode, code and advance picks a symbol, which is compared in its printed form. Most
// tests are tables of rows walked by one loop, and glyph() and text() build and print what the
// rows need. The outline tests hand in small tables of their own, so the matching rules are
// checked apart from the data of real fonts. No state passes between the tests, so a row can be
// added without touching another test.
MusicGlyph glyph(std::string font, std::optional<std::string> name, uint32_t unicode, uint32_t code = 0,
                 float width = 500) {
  MusicGlyph g;
  g.font = std::move(font);
  g.name = std::move(name);
  g.unicode = unicode;
  g.code = code;
  g.advance = width;
  return g;
}

// The printed form lets one string hold a symbol together with its fields, as in "Flag { up:
// false, count: 2 }". A change in the wording of Symbol::text() therefore fails these tables even
// where the classification stays the same.
std::string text(Symbol s) { return s.text(); }

}  // namespace

// Several rows are near misses that keep a rule from growing too wide: "Emmentaler" is Feta but
// "Emmental" is not music, "harp12" is laid out as Maestro but "harpsichord" is not, and
// "OpusFiguredBassStd" has a family while "OpusFiguredBassExtrasStd" has none. A plain prefix test
// would fail them.
TEST(FontFamily, NamesPickFamilies) {
  struct Case {
    const char* font;
    FontFamily family;
  } cases[] = {
      {"mscore", FontFamily::Mscore},
      {"MScore-20", FontFamily::MscoreLegacy},
      {"MScore1", FontFamily::MscoreText},
      {"MScoreText", FontFamily::MscoreText},
      {"Emmentaler-20", FontFamily::Feta},
      {"feta20", FontFamily::Feta},
      {"Emmentaler", FontFamily::Feta},
      {"Emmental", FontFamily::NotMusic},
      {"NWCV15", FontFamily::NoteWorthy},
      {"TTKStava", FontFamily::TtkStava},
      {"Type3 Mup", FontFamily::Mup},
      {"texxsl10", FontFamily::MusixTexSlur},
      {"TeX-musixspx", FontFamily::MusixTexSpecial},
      {"texmusix20", FontFamily::MusixTex},
      {"Capella3", FontFamily::Capella},
      {"OpusSpecialStd", FontFamily::OpusSpecial},
      {"OpusChordsStd", FontFamily::OpusChords},
      {"OpusFiguredBassStd", FontFamily::FiguredBass},
      {"OpusFiguredBassExtrasStd", FontFamily::NotMusic},
      {"OpusNoteheadsStd", FontFamily::NotMusic},
      {"Bravura", FontFamily::Smufl},
      {"Finale Maestro", FontFamily::Smufl},
      {"MuseJazz", FontFamily::Smufl},
      {"Maestro", FontFamily::MaestroLayout},
      {"OpusStd", FontFamily::MaestroLayout},
      {"harp12", FontFamily::MaestroLayout},
      {"harpsichord", FontFamily::NotMusic},
      {"Times-Roman", FontFamily::NotMusic},
  };
  for (const auto& c : cases) EXPECT_EQ(family(c.font), c.family) << c.font;
}

// The override name wins before the font is looked at: Times-Roman is not a music font, yet its
// glyph becomes an F clef. The match is case-sensitive, as "Clef-F" shows. Elsewhere the font
// decides what a number means: code point 3 is a slur piece in texxsl10 and ignored in MScore1.
TEST(GlyphClassification, OverridesAndFamilyRules) {
  struct Case {
    // The advance counts too: 0xE100 in mscore is a whole rest at 372.5 and a slash head at 500.
    // glyph() fills in 500 where a row gives no width.
    MusicGlyph g;
    std::string symbol;
  } cases[] = {
      {glyph("Times-Roman", "tessaline-override:clef-f", kNoChar), "Clef(F)"},
      {glyph("Times-Roman", "tessaline-override:Clef-F", kNoChar), "Unknown"},
      {glyph("Bravura", "", 0xE0A4), "Head(Black)"},  // an empty name never matches an override
      {glyph("mscore", std::nullopt, 0xE0A4), "Head(Black)"},
      {glyph("MScore-20", std::nullopt, 0xE0A4), "Unknown"},
      {glyph("mscore", std::nullopt, 0xE100, 0, 372.5f), "Rest(Whole)"},
      {glyph("mscore", std::nullopt, 0xE101, 0, 371), "Rest(Half)"},
      {glyph("mscore", std::nullopt, 0xE100, 0, 500), "SlashHead(Black)"},
      {glyph("OpusFiguredBassStd", std::nullopt, '5'), "Ignored"},
      {glyph("OpusFiguredBassExtrasStd", std::nullopt, '5'), "Unknown"},
      {glyph("Emmentaler-20", "noteheads.s2", 0x41), "Head(Black)"},
      {glyph("Emmentaler-20", std::nullopt, '7'), "Digit(7)"},
      {glyph("Emmentaler-20", std::nullopt, 'p'), "Ignored"},
      {glyph("Bravura", "uniE062", kNoChar), "Clef(F)"},        // a name completes a missing Unicode
      {glyph("Bravura", "gClef", 'A'), "Clef(G)"},              // a SMuFL name under an ASCII code
      {glyph("BravuraText", std::nullopt, 0xF4BE), "Unknown"},  // "text" fonts have no private points
      {glyph("Bravura", std::nullopt, 0xF4BE), "Head(Black)"},
      {glyph("Petaluma", std::nullopt, 0xF4BC), "Head(Whole)"},
      {glyph("Leland", std::nullopt, 0xF414), "Flag { up: false, count: 2 }"},
      {glyph("harp12", std::nullopt, 0xDC), "Accidental(DoubleSharp)"},
      {glyph("texxsl10", std::nullopt, 3), "SlurPiece"},
      {glyph("MScore1", std::nullopt, 3), "Ignored"},
  };
  // The "-" marks a glyph without a name, which is not the same input as the empty name in the
  // first Bravura row.
  for (const auto& c : cases)
    EXPECT_EQ(text(classify_glyph(c.g)), c.symbol) << c.g.font << " " << c.g.name.value_or("-");
}

// These lookups take no font, so no family rule comes between. SMuFL endings are dropped to reach
// the base name: "noteheadBlackLegacy.salt01" gives the black head, but "Legacy" alone leaves no
// name and is Unknown. Feta names are stricter: "fattened.seven.alt" is a digit while
// "clefs.G.alt" is Unknown. Feta flags are numbered by the power of two of the note value, so
// "flags.d5" is a 32nd with three flags.
TEST(GlyphClassification, SmuflAndFetaTables) {
  struct Case {
    // Holds the result and not the query, because functions with different argument types fill the
    // one table. The lookups run while the array is built.
    Symbol got;
    const char* want;
  } cases[] = {
      {smufl_name("gClefLegacy"), "Clef(G)"},
      {smufl_name("gClef.ss01"), "Clef(G)"},
      {smufl_name("articStaccatissimoAbove"), "Ignored"},
      {smufl_name("articStaccatoAbove"), "Dot"},
      {smufl_name("noteheadDiamondWhite"), "Head(Diamond)"},
      {smufl_name("ornamentTrillViennese"), "Ornament(Trill)"},
      {smufl_name("flag16thDown"), "Flag { up: false, count: 2 }"},
      {smufl_name("noteheadBlackLegacy.salt01"), "Head(Black)"},
      {smufl_name("Legacy"), "Unknown"},
      {smufl(0xE4F4), "Rest(Whole)"},
      {smufl(0xE4E3), "Rest(Whole)"},
      {smufl(0xE0C5), "XHead(DrumHead { shape: InvertedTriangle, fill: Half })"},
      {smufl(0xE512), "Ottava { octaves: 1, down: Some(true) }"},
      {smufl(0xE511), "Ottava { octaves: 1, down: Some(false) }"},
      {smufl(0xE517), "Ottava { octaves: 3, down: None }"},
      {smufl(0xE1C9), "Head(Black)"},
      {smufl(0xE1D6), "Note { head: Black, up: false, flags: 0 }"},
      {smufl(0xE889), "TupletDigit(9)"},
      {smufl(0xEE00), "Unknown"},
      {feta("noteheads.s2cross"), "Unknown"},
      {feta("noteheads.s2triangle"), "Unknown"},
      {feta("rests.7"), "Unknown"},
      {feta("flags.u7"), "Unknown"},
      {feta("clefs.percussion"), "Unknown"},
      {feta("noteheads.s1harmonic"), "Head(HollowDiamond)"},
      {feta("noteheads.s2diamond"), "Head(BlackDiamond)"},
      {feta("noteheads.s3diamond"), "Head(Diamond)"},
      {feta("fattened.seven.alt"), "Digit(7)"},
      {feta("clefs.G.alt"), "Unknown"},
      {feta("flags.d5"), "Flag { up: false, count: 3 }"},
      {feta("accidentals.natural.figbass"), "Ignored"},
      {feta("scripts.fermata"), "Ignored"},
      {feta("scripts.prallmordent"), "Ornament(Trill)"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.got), c.want);
}

TEST(GlyphClassification, JazzTextFontSuffixCharacters) {
  // MuseJazz Text's private-use characters of a chord suffix, as MuseScore 3 sets "Bm7b5",
  // "C7#11", "Csus4", "Cadd9", "C^7", "Co7", "C0" (half-diminished), "Cma7" and "Cmi7".
  struct Row {
    const char* font;
    char32_t code;
    // A string and not one character, since one code may stand for several letters, as 0xE185 does
    // for "sus". Empty means the function offers no replacement. The digits run from 0xE190, so
    // 0xE197 is 7 and 0xE19A is already one too far.
    std::u32string_view want;
  };
  const Row rows[] = {
      {"MuseJazzText", 0xE190, U"0"},
      {"MuseJazzText", 0xE195, U"5"},
      {"MuseJazzText", 0xE197, U"7"},
      {"MuseJazzText", 0xE199, U"9"},
      {"MuseJazzText", 0xE188, U"\u266d"},
      {"MuseJazzText", 0xE189, U"\u266f"},
      {"MuseJazzText", 0xE185, U"sus"},
      {"MuseJazzText", 0xE18B, U"add"},
      {"MuseJazzText", 0xE18A, U"\u0394"},
      {"MuseJazzText", 0xE187, U"\u00b0"},
      {"MuseJazzText", 0xE18F, U"\u00f8"},
      {"MuseJazzText", 0xE186, U"+"},
      {"MuseJazzText", 0xE180, U"ma"},
      {"MuseJazzText", 0xE181, U"mi"},
      {"MuseJazzText", 0xE19A, U""},  // past the digits
      {"MuseJazzText", U'7', U""},    // a plain character prints itself
      {"MuseJazz", 0xE197, U""},      // the music font's code points are glyphs
      {"Times", 0xE197, U""},
  };
  // The cast makes the code print as a hexadecimal number; a char32_t is not printed as a
  // character by a narrow stream.
  for (const Row& r : rows)
    EXPECT_EQ(text_font_chars(r.font, r.code), r.want) << r.font << " " << std::hex << uint32_t(r.code);
}

TEST(GlyphClassification, NameHelpers) {
  EXPECT_EQ(glyph_name_char("uniE050"), char32_t(0xE050));
  // D800 is a surrogate and not a character, so a well-formed "uni" name can still give nothing.
  EXPECT_EQ(glyph_name_char("uniD800"), std::nullopt);
  EXPECT_EQ(glyph_name_char("asciitilde"), char32_t('~'));
  EXPECT_EQ(glyph_name_char("Adieresis"), char32_t(0xC4));
  EXPECT_EQ(glyph_name_char("caron"), char32_t(0x02C7));
  // This lookup knows names of the Mac Roman set and does not read the "uniXXXX" form that
  // glyph_name_char accepts.
  EXPECT_EQ(mac_roman_named("uniE050"), std::nullopt);
  EXPECT_EQ(mac_roman(0x80), char32_t(0xC4));
  // The name replaces an ordinary code such as 'a'. The next two checks set the limits: a code
  // already in the private use area stays as it is, and a font outside SMuFL is left alone.
  EXPECT_EQ(smufl_renamed("Bravura", std::string("uniE0A4"), 'a'), char32_t(0xE0A4));
  EXPECT_EQ(smufl_renamed("Bravura", std::string("uniE0A4"), 0xE001), std::nullopt);
  EXPECT_EQ(smufl_renamed("Times", std::string("uniE0A4"), 'a'), std::nullopt);
  EXPECT_EQ(text_font_note("OpusTextStd", U'q'), char32_t(0x1D15F));
  EXPECT_EQ(text_font_note("Times", U'q'), std::nullopt);
  EXPECT_EQ(sibelius_font_alias("Reprise"), std::optional<std::string>("Opus (Reprise)"));
  EXPECT_EQ(sibelius_font_alias("RepriseSpecialStd"), std::optional<std::string>("OpusSpecial (RepriseSpecialStd)"));
  EXPECT_EQ(sibelius_font_alias("RepriseTextStd"), std::nullopt);
  // A Type 3 font is recognised here from its glyph names, and it takes both: "oe" alone leaves
  // the plain "Type3".
  EXPECT_EQ(type3_font_name({"oe", "question"}), "Type3 Sonata");
  EXPECT_EQ(type3_font_name({"oe"}), "Type3");
  // One LilyPond-style name in the list is enough, whatever stands beside it, but the group name
  // without its dotted part does not count.
  EXPECT_TRUE(lilypond_font_name({"a", "noteheads.s2"}));
  EXPECT_FALSE(lilypond_font_name({"noteheads"}));
  EXPECT_TRUE(is_harp("Harp"));
  EXPECT_FALSE(is_harp("harp12b"));
  EXPECT_TRUE(is_finale("Finale Maestro"));
  EXPECT_FALSE(is_finale("MuseJazz"));
  EXPECT_TRUE(ink_right(glyph("OpusStd", std::nullopt, kNoChar)) == false);
}

TEST(GlyphClassification, StandardOutlinesFromGivenTables) {
  OutlineSummary s{1, 0, -100, 300, 100, 320};
  // Differs from s by at most 2 in each value after the first (300 against 302 is the widest), so
  // it lies within the tolerance. The first value, the contour count, is equal.
  OutlineSummary near{1, 1, -101, 302, 99, 321};
  std::vector<OutlineRow> exact = {{"Foo", s, U'x'}};
  std::vector<OutlineRow> fuzzy = {{"Foo", near, U'y'}};
  // The fuzzy row would match s as well and give 'y'. The answer 'x' shows that the exact table is
  // asked first.
  EXPECT_EQ(std_outline_glyph("Foo", s, exact, fuzzy, {}), char32_t('x'));
  EXPECT_EQ(std_outline_glyph("Foo", near, {}, fuzzy, {}), char32_t('y'));
  // Two fuzzy rows that both match: no answer from that table.
  fuzzy.push_back({"Foo", s, U'z'});
  EXPECT_EQ(std_outline_glyph("Foo", s, {}, fuzzy, {}), std::nullopt);
  // Bravura rows: candidates must agree on their symbol (a dot and a repeat dot count alike).
  std::vector<OutlineRow> bravura = {{"", s, 0xE1E7}, {"", near, 0xE044}};
  EXPECT_EQ(std_outline_glyph("Bravura", s, {}, {}, bravura), char32_t(0xE1E7));
  bravura.push_back({"", s, 0xE0A4});
  // The added row has the same outline but is a notehead, so the candidates no longer agree on a
  // symbol and no answer is given.
  EXPECT_EQ(std_outline_glyph("Bravura", s, {}, {}, bravura), std::nullopt);
  EXPECT_EQ(std_outline_glyph("Foo", s), std::nullopt);
  // A black head and a hollow one of the same box differ in their contours: each is told apart.
  OutlineSummary black{1, 0, -125, 295, 125, 295}, hollow{2, 0, -125, 295, 125, 295};
  const std::vector<OutlineRow> heads = {{"", black, 0xE0A4}, {"", hollow, 0xE0A3}};
  // The counts 1 and 2 differ by less than the tolerance of the other values. They must match
  // exactly, or both rows would fit either query and their different symbols would cancel the
  // answer.
  EXPECT_EQ(std_outline_glyph("Bravura", black, {}, {}, heads), char32_t(0xE0A4));
  EXPECT_EQ(std_outline_glyph("Bravura", hollow, {}, {}, heads), char32_t(0xE0A3));
  // Only the font named exactly "Bravura" reads those rows.
  EXPECT_EQ(std_outline_glyph("bravura", black, {}, {}, heads), std::nullopt);
}

TEST(GlyphClassification, MaestroOutlinesGiveTheCharacterOfTheirGlyphName) {
  // These rows carry glyph names and not characters, so a match needs a second step from the name
  // to its character: "ampersand" to '&', "numbersign" to '#'.
  const OutlineSummary clef{3, 10, -300, 700, 1200, 720}, sharp{2, 0, -350, 250, 350, 260};
  const std::vector<NamedOutlineRow> rows = {{"ampersand", clef}, {"numbersign", sharp}};
  struct Case {
    OutlineSummary query;
    std::optional<char32_t> want;
  };
  const Case cases[] = {
      {clef, U'&'},
      {{3, 12, -302, 698, 1201, 722}, U'&'},          // every value within 2
      {{3, 13, -300, 700, 1200, 720}, std::nullopt},  // one value 3 away
      {{2, 10, -300, 700, 1200, 720}, std::nullopt},  // another contour count
      {sharp, U'#'},
  };
  for (const Case& c : cases) EXPECT_EQ(maestro_by_outline(c.query, rows), c.want);
  // Through the font's own step, and only for the name "Maestro".
  EXPECT_EQ(std_outline_glyph("Maestro", clef, {}, {}, {}, rows), char32_t('&'));
  EXPECT_EQ(std_outline_glyph("MaestroX", clef, {}, {}, {}, rows), std::nullopt);
  // Two rows that both match give nothing; a row whose name has no character gives nothing.
  EXPECT_EQ(maestro_by_outline(clef, {{"ampersand", clef}, {"G", {3, 11, -300, 700, 1200, 720}}}), std::nullopt);
  EXPECT_EQ(maestro_by_outline(clef, {{"gClefWide", clef}}), std::nullopt);
  // The program carries no Maestro rows: the font is not to be had here.
  EXPECT_EQ(std_outline_glyph("Maestro", clef), std::nullopt);
}
