// Glyph classification with the SMuFL and LilyPond tables checked against the fonts themselves:
// Emmentaler from LilyPond's fonts and Bravura from npm, its outline rows against fontTools.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/src/symbols/tables.hpp"
#include "score_reader/tests/command_output.hpp"
#include "score_reader/tests/json_support.hpp"

using namespace score_reader::symbols;

namespace {

// Turns a symbol into its printed form, so that expectations can be written as plain strings and a
// failure shows readable names.
std::string text(Symbol s) { return s.text(); }

// Lines printed by a program (the system Python, which has fontTools from Debian).
std::vector<std::string> lines_of(const std::vector<std::string>& argv) {
  // Empty lines are dropped. A program that fails shows up here as too few lines, which is why
  // callers check the count before relying on the result.
  std::vector<std::string> out;
  std::istringstream in(test_tools::command_output(argv));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

}  // namespace

// Checks feta() from two sides: a list of stated names with their exact symbols, then all glyph
// names of the installed font by family.
TEST(GlyphClassification, EveryEmmentalerNameClassifiesAsTheLilyPondTableSays) {
  const char* font = "/usr/share/lilypond/2.24.1/fonts/otf/emmentaler-20.otf";
  // Checked before Python runs, so that a missing font is told apart from fontTools failing to
  // read it.
  ASSERT_TRUE(std::ifstream(font).good()) << "Emmentaler is missing (Debian lilypond-fonts; run scripts/install-deps)";
  // The glyph order lists glyphs by name, including those without a code point, which a character
  // map would leave out.
  auto names = lines_of({"/usr/bin/python3", "-c",
                         "import sys\nfrom fontTools.ttLib import TTFont\n"
                         "print('\\n'.join(TTFont(sys.argv[1]).getGlyphOrder()))",
                         font});
  ASSERT_GT(names.size(), 500u) << "fontTools (Debian python3-fonttools) could not read Emmentaler";
  std::set<std::string> in_font(names.begin(), names.end());
  // The names the table states one by one that this font draws, with their symbols.
  std::map<std::string, std::string> stated = {
      {"noteheads.s0", "Head(Whole)"},
      {"noteheads.s1", "Head(Half)"},
      {"noteheads.s2", "Head(Black)"},
      {"noteheads.sM1", "Head(Breve)"},
      {"rests.0", "Rest(Whole)"},
      {"rests.1", "Rest(Half)"},
      {"rests.2", "Rest(Quarter)"},
      {"rests.3", "Rest(Eighth)"},
      {"rests.4", "Rest(Sixteenth)"},
      {"rests.5", "Rest(ThirtySecond)"},
      {"rests.6", "Rest(SixtyFourth)"},
      {"rests.M1", "BarRest"},
      {"clefs.G", "Clef(G)"},
      {"clefs.F_change", "Clef(F)"},
      {"clefs.C", "Clef(C)"},
      {"flags.u3", "Flag { up: true, count: 1 }"},
      {"flags.d6", "Flag { up: false, count: 4 }"},
      {"flags.ugrace", "GraceSlash"},
      {"dots.dot", "Dot"},
      {"timesig.C44", "CommonTime"},
      {"timesig.C22", "CutTime"},
      {"accidentals.sharp", "Accidental(Sharp)"},
      {"accidentals.flat", "Accidental(Flat)"},
      {"accidentals.natural", "Accidental(Natural)"},
      {"accidentals.doublesharp", "Accidental(DoubleSharp)"},
      {"accidentals.flatflat", "Accidental(DoubleFlat)"},
      {"accidentals.leftparen", "Paren"},
      {"scripts.trill", "Ornament(Trill)"},
      {"scripts.turn", "Ornament(Turn)"},
      {"scripts.reverseturn", "Ornament(ReverseTurn)"},
      {"scripts.mordent", "Ornament(Mordent)"},
      {"scripts.prall", "Ornament(Prall)"},
      {"zero", "Digit(0)"},
      {"nine", "Digit(9)"},
      {"f", "Ignored"},
      {"plus", "Ignored"},
  };
  // The name must also exist in the font, so a misspelt name cannot pass just because the table
  // holds the same mistake. In the flag names the number is two more than the count: flags.u3 has
  // count 1 and flags.d6 has count 4.
  for (const auto& [name, symbol] : stated) {
    EXPECT_TRUE(in_font.count(name)) << name << " is not a glyph of Emmentaler";
    EXPECT_EQ(text(feta(name)), symbol) << name;
  }
  // Every glyph of the font: the families of names the table covers by prefix.
  std::size_t known = 0;
  for (const std::string& n : names) {
    Symbol s = feta(n);
    if (!s.is(SymbolKind::Unknown)) ++known;
    auto starts = [&](const char* p) { return n.rfind(p, 0) == 0; };
    // In these families an unknown name is an error. For the rests and accidentals below, unknown
    // names are let through, and a name that is recognised must get a symbol of a fitting kind.
    if (starts("scripts.") || starts("pedal.") || starts("ties.") || starts("brackettips.") || starts("brace")) {
      EXPECT_FALSE(s.is(SymbolKind::Unknown)) << n;
    }
    if (starts("rests.") && !s.is(SymbolKind::Unknown)) {
      EXPECT_TRUE(s.is(SymbolKind::Rest) || s.is(SymbolKind::BarRest)) << n;
    }
    if (starts("accidentals.") && !s.is(SymbolKind::Unknown)) {
      EXPECT_TRUE(s.is(SymbolKind::Accidental) || s.is(SymbolKind::Paren) || s.is(SymbolKind::Ignored)) << n;
    }
  }
  // The family checks for rests and accidentals skip unknown names, so this lower bound keeps them
  // from passing on a table that recognises next to nothing.
  EXPECT_GT(known, 150u);
}

// Compares the SMuFL tables with Bravura in both of its forms: code points against the font's
// character map, names against its metadata.
TEST(GlyphClassification, SmuflCodePointsAndNamesAreBravurasOwn) {
  std::string dir = std::string(TESSALINE_NODE_MODULES) + "/@vexflow-fonts/bravura/";
  // Iterating the character map gives its keys, printed in decimal, which is the base std::stoul
  // reads by default.
  auto points = lines_of({"/usr/bin/python3", "-c",
                          "import sys\nfrom fontTools.ttLib import TTFont\n"
                          "print('\\n'.join(str(k) for k in TTFont(sys.argv[1]).getBestCmap()))",
                          dir + "bravura.otf"});
  ASSERT_GT(points.size(), 2000u) << "fontTools could not read Bravura (npm @vexflow-fonts/bravura)";
  std::set<uint32_t> in_font;
  for (const auto& p : points) in_font.insert(uint32_t(std::stoul(p)));
  std::size_t listed = 0;
  for (uint32_t u = 0xE000; u <= 0xEDFF; ++u) {
    // The ranges of ignored signs span unassigned points too; every named sign must exist.
    if (smufl(u).is(SymbolKind::Unknown) || smufl(u).is(SymbolKind::Ignored)) continue;
    ++listed;
    EXPECT_TRUE(in_font.count(u)) << std::hex << u << " is not a SMuFL glyph of Bravura";
  }
  // Guards the loop above, which would pass without testing anything if smufl() answered Unknown
  // or Ignored throughout.
  EXPECT_GT(listed, 150u);
  // These points lie above the range of the loop, so they are looked up one by one. Just their
  // presence in the font is tested here, not the symbol they classify as.
  for (uint32_t u : {0xF401u, 0xF472u, 0xF474u, 0xF4BBu, 0xF4BCu, 0xF4BDu, 0xF4BEu, 0xF4E3u})
    EXPECT_TRUE(in_font.count(u)) << std::hex << u;
  // Bravura's metadata is keyed by SMuFL glyph names: every exact name of the table is one.
  std::ifstream meta(dir + "metadata.json");
  ASSERT_TRUE(meta.good());
  const auto names = test_json::member_names(meta, "glyphBBoxes");
  for (const char* n : {"gClef",
                        "gClef8vb",
                        "cClef",
                        "fClef",
                        "fClef8vb",
                        "timeSig0",
                        "timeSig9",
                        "timeSigCommon",
                        "timeSigCutCommon",
                        "noteheadWhole",
                        "noteheadHalf",
                        "noteheadBlack",
                        "augmentationDot",
                        "flag8thUp",
                        "flag64thDown",
                        "accidentalFlat",
                        "accidentalNatural",
                        "accidentalSharp",
                        "accidentalDoubleSharp",
                        "accidentalDoubleFlat",
                        "ottava",
                        "ottavaAlta",
                        "ottavaBassa",
                        "ottavaBassaBa",
                        "quindicesima",
                        "quindicesimaAlta",
                        "quindicesimaBassa",
                        "ventiduesima",
                        "ventiduesimaAlta",
                        "ventiduesimaBassa",
                        "ottavaBassaVb",
                        "quindicesimaBassaMb",
                        "ventiduesimaBassaMb",
                        "restWhole",
                        "restHalf",
                        "restQuarter",
                        "rest8th",
                        "rest16th",
                        "rest32nd",
                        "rest64th",
                        "tuplet0",
                        "tuplet9",
                        "ornamentTrill",
                        "ornamentTurn",
                        "ornamentTurnInverted",
                        "ornamentShortTrill",
                        "ornamentMordent"}) {
    // Both directions are needed: the metadata confirms the spelling of the name, and smufl_name
    // confirms that the table knows it. An Ignored result would satisfy the second check, since it
    // rules out Unknown alone.
    EXPECT_TRUE(names.count(n)) << n << " is not a SMuFL glyph name";
    EXPECT_FALSE(smufl_name(n).is(SymbolKind::Unknown)) << n;
  }
}

// Every row of the Bravura table, looked up by its own measures, names a glyph of its own symbol
// (the rows the generator keeps never shadow one another), and a handful of rows hold the
// measures fontTools gives those glyphs.
TEST(GlyphClassification, BravuraOutlineRowsIdentifyTheirOwnGlyphs) {
  const auto& rows = bravura_outline_rows();
  ASSERT_GT(rows.size(), 300u);
  for (const OutlineRow& r : rows) {
    // The symbol expected of a row comes from its character. The lookup then starts from the
    // measures alone, and the character it finds is classified in the same way.
    const Symbol own = classify_named("Bravura", r.character, r.character, std::nullopt);
    auto c = std_outline_glyph("Bravura", r.summary);
    // This stops the test because the result is dereferenced next; a row that its own measures
    // cannot find is a failure of the table.
    ASSERT_TRUE(c) << std::hex << uint32_t(r.character);
    const Symbol got = classify_named("Bravura", *c, *c, std::nullopt);
    // An augmentation dot and a repeat dot count as the same answer here. Any other difference in
    // symbol fails, while a different character with an equal symbol is accepted.
    const bool dots = (own.is(SymbolKind::Dot) || own.is(SymbolKind::RepeatDot)) &&
                      (got.is(SymbolKind::Dot) || got.is(SymbolKind::RepeatDot));
    EXPECT_TRUE(got == own || dots) << std::hex << uint32_t(r.character) << " " << own.text() << " " << got.text();
  }
  // Returns an empty optional for a character without a row. It compares unequal to any summary,
  // so a dropped row fails the expectations below instead of crashing them.
  auto row = [&](char32_t c) -> std::optional<OutlineSummary> {
    for (const OutlineRow& r : rows)
      if (r.character == c) return r.summary;
    return std::nullopt;
  };
  // Black head, G clef, sharp, quarter rest: contour count, box and advance in font units.
  EXPECT_EQ(row(0xE0A4), (OutlineSummary{1, 0, -125, 295, 125, 295}));
  // The order is contours, left, bottom, right, top, advance. The G clef has 4 contours, reaches
  // from -658 to 1098 in height and advances by its full width of 671.
  EXPECT_EQ(row(0xE050), (OutlineSummary{4, 0, -658, 671, 1098, 671}));
  EXPECT_EQ(row(0xE262), (OutlineSummary{2, 0, -348, 249, 350, 249}));
  EXPECT_EQ(row(0xE4E5), (OutlineSummary{1, 1, -375, 270, 373, 270}));
}

// The Bravura rows against fontTools measuring the same font: the box of the curves' extremes
// (its bounds pen), rounded, the contour count and the advance of every glyph the table holds.
TEST(GlyphClassification, BravuraOutlineRowsMatchFontTools) {
  const std::string font = std::string(TESSALINE_NODE_MODULES) + "/@vexflow-fonts/bravura/bravura.otf";
  // The script prints one line of seven numbers per glyph: code point, contours, four bounds and
  // the advance. Contours are counted as moveTo operations, and glyphs without an outline have no
  // bounds and are left out. Python's round takes exact halves to the even neighbour, so 2.5
  // becomes 2.
  const std::string out = test_tools::command_output(
      {"/usr/bin/python3", "-c",
       "import sys\nfrom fontTools.ttLib import TTFont\nfrom fontTools.pens.boundsPen import BoundsPen\n"
       "from fontTools.pens.recordingPen import RecordingPen\n"
       "f = TTFont(sys.argv[1]); gs = f.getGlyphSet()\n"
       "for c, n in sorted(f.getBestCmap().items()):\n"
       "  if not 0xE000 <= c <= 0xF8FF: continue\n"
       "  b = BoundsPen(gs); gs[n].draw(b); r = RecordingPen(); gs[n].draw(r)\n"
       "  k = sum(1 for op, _ in r.value if op == 'moveTo')\n"
       "  if b.bounds: print(c, k, *[round(v) for v in b.bounds], f['hmtx'][n][0])\n",
       font});
  std::map<uint32_t, OutlineSummary> ref;
  std::istringstream lines(out);
  // Extraction skips line breaks and the loop ends when no further code point can be read. The six
  // reads in the body must match the fields the script prints, or all later glyphs would be
  // misread.
  for (uint32_t c; lines >> c;) {
    int k, x0, y0, x1, y1, adv;
    lines >> k >> x0 >> y0 >> x1 >> y1 >> adv;
    ref[c] = OutlineSummary{int16_t(k), int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1), uint16_t(adv)};
  }
  // Without this, a failed Python run would leave the map empty and the first row would be
  // reported as missing from the font, hiding the real cause.
  ASSERT_GT(ref.size(), 1000u) << "fontTools did not run (/usr/bin/python3 with fontTools)";
  for (const OutlineRow& r : bravura_outline_rows()) {
    // The comparison runs from the table to the font, so glyphs of the font that have no row are
    // accepted. find is used because operator[] would insert an all-zero summary for a missing
    // glyph and blur the cause.
    auto it = ref.find(uint32_t(r.character));
    ASSERT_NE(it, ref.end()) << std::hex << uint32_t(r.character);
    EXPECT_EQ(r.summary, it->second) << std::hex << uint32_t(r.character);
  }
}
