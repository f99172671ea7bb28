// The glyph prints table: its text, finding a hidden font by its glyphs' prints, and recoding an
// unknown glyph as the known font shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/src/symbols/prints.hpp"

using namespace score_reader::symbols;
using score_reader::primitives::MusicGlyph;

namespace {

// Writes the "!number text" lines that give a table its symbols. A glyph row ends in one of these
// numbers, so each table text built in these tests starts with them.
std::string symbol_lines() {
  std::string out;
  const auto& t = print_symbol_texts();
  for (std::size_t k = 0; k < t.size(); ++k) out += "!" + std::to_string(k) + " " + t[k] + "\n";
  return out;
}

// The symbol's position in the sorted texts, which is the number a row ends in. A text not in the
// list gives the list's size, one past the last valid number.
std::size_t number_of(const std::string& text) {
  const auto& t = print_symbol_texts();
  return std::size_t(std::find(t.begin(), t.end(), text) - t.begin());
}

// Prints are written as 16 hex digits with leading zeros, so hex(7) is "0000000000000007"; the
// 17th byte of the buffer holds the terminator.
std::string hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Fonts holding the prints first..last, each an ignored glyph.
std::string font_lines(const std::string& font, uint64_t first, uint64_t last) {
  std::string out = "@" + font + "\n";
  // Both ends are included: 100 to 111 writes twelve rows. The name field is left empty, so the
  // last bar is followed directly by the blank and the symbol number.
  for (uint64_t p = first; p <= last; ++p) out += hex(p) + " 1|E000| " + std::to_string(number_of("Ignored")) + "\n";
  return out;
}

// The rows typed out in the next test use numbers such as 47 and 3 directly. A symbol text added,
// removed or renamed can shift the numbers after it, and those rows would then mean other symbols.
TEST(GlyphPrints, SymbolNumbersAreTheSortedTexts) {
  const auto& t = print_symbol_texts();
  EXPECT_EQ(t.size(), 86u);
  EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
  EXPECT_EQ(t[47], "Ignored");
  EXPECT_EQ(t[3], "Accidental(Natural)");
  EXPECT_EQ(t[68], "Rest(Half)");
  EXPECT_EQ(t[85], "XHead");
}

TEST(GlyphPrints, LinesAreReadAsWrittenAndBadOnesSkipped) {
  const std::string text = symbol_lines() +
                           "# a comment\r\n"
                           "\n"
                           "@Bravura\n"
                           "042d449eb3f083aa 22|E52D|uniE52D 47\r\n"
                           "029c0d637f45bef8 8||uniF06E 3\n"
                           "+00a5af50e2a752bf 23||g31 67\n"
                           "00000000000000aa 9|D800|x 3\n"   // a surrogate is no character
                           "00000000000000bb |E000|x 3\n"    // no code
                           "00000000000000cc 5|E000|x 99\n"  // no such symbol
                           "zz 5|E000|x 3\n"                 // no print
                           "00000000000000dd 5|E000 3\n"     // a field missing
                           "@Leland\n"
                           "042d449eb3f083aa 1|E0A4|a name with blanks 39\n";
  PrintsTable t = PrintsTable::parse(text);
  // Of the nine rows written, four are kept under Bravura and one under Leland; the two font lines
  // share a print, which counts once for each font.
  EXPECT_EQ(t.glyph_count(), 5u);
  EXPECT_EQ(t.fonts(), (std::vector<std::string>{"Bravura", "Leland"}));
  const KnownGlyph* a = t.find("Bravura", 0x042d449eb3f083aaull);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->code, 22u);
  EXPECT_EQ(a->unicode, 0xE52Du);
  EXPECT_EQ(a->name, "uniE52D");
  // This line ends in a carriage return and a newline, and its number is still read as 47.
  EXPECT_EQ(a->symbol, "Ignored");
  const KnownGlyph* b = t.find("Bravura", 0x029c0d637f45bef8ull);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->unicode);
  EXPECT_EQ(b->symbol, "Accidental(Natural)");
  // The plus sign before this row's print is accepted and is not part of the key.
  ASSERT_NE(t.find("Bravura", 0x00a5af50e2a752bfull), nullptr);
  // The surrogate costs the row its Unicode value but not its place: the print is still found,
  // unlike the rows with a missing code or an unknown symbol number.
  const KnownGlyph* s = t.find("Bravura", 0xaa);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->unicode);
  EXPECT_EQ(t.find("Bravura", 0xbb), nullptr);
  EXPECT_EQ(t.find("Bravura", 0xcc), nullptr);
  EXPECT_EQ(t.find("Bravura", 0xdd), nullptr);
  // The symbol number is what follows the last blank, so a name may hold blanks itself. The same
  // print under Bravura keeps its own name, since font and print together make the key.
  EXPECT_EQ(t.find("Leland", 0x042d449eb3f083aaull)->name, "a name with blanks");
  EXPECT_EQ(t.find("Petaluma", 0x042d449eb3f083aaull), nullptr);
}

// The text gives its fonts out of order, returns to Leland after Bravura and writes Bravura's
// print 5 twice, to show that the order of rows() comes from the keys and not from the text.
TEST(GlyphPrints, RowsAreKeptInFontAndPrintOrderAndALaterRowReplacesAnEarlier) {
  const std::string ignored = " " + std::to_string(number_of("Ignored")) + "\n";
  const std::string dot = " " + std::to_string(number_of("Dot")) + "\n";
  const std::string text = symbol_lines() + hex(7) + " 9||" + dot +  // before any font line: the font ""
                           "@Leland\n" + hex(5) + " 1|E000|a" + ignored +  //
                           "@Bravura\n" + hex(5) + " 2|E001|b" + ignored + hex(5) + " 3|E002|c" + dot +
                           "@Leland\n" + hex(4) + " 4||d" + ignored;
  const PrintsTable t = PrintsTable::parse(text);
  std::vector<std::pair<std::string, uint64_t>> keys;
  for (const auto& r : t.rows()) keys.emplace_back(r.font, r.print);
  // Five rows were written and four remain. Leland's two separate blocks are joined, and its print
  // 4, written last, comes before its print 5.
  EXPECT_EQ(keys, (std::vector<std::pair<std::string, uint64_t>>{{"", 7}, {"Bravura", 5}, {"Leland", 4}, {"Leland", 5}}));
  EXPECT_EQ(t.fonts(), (std::vector<std::string>{"", "Bravura", "Leland"}));
  const KnownGlyph* replaced = t.find("Bravura", 5);
  ASSERT_NE(replaced, nullptr);
  // Code, name and symbol all come from the later row; nothing of the earlier one (code 2, name
  // "b", Ignored) is left.
  EXPECT_EQ(replaced->code, 3u);
  EXPECT_EQ(replaced->name, "c");
  EXPECT_EQ(replaced->symbol, "Dot");
  EXPECT_EQ(t.find("Leland", 5)->code, 1u);
  EXPECT_EQ(t.find("", 7)->code, 9u);
}

// The search needs enough distinct prints that the table knows, and a single font holding all of
// them. Each case with no answer breaks one of these conditions or rests on a font that is left
// out.
TEST(GlyphPrints, AHiddenFontIsTheOneHoldingEveryKnownPrint) {
  const PrintsTable t = PrintsTable::parse(symbol_lines() + font_lines("Leland", 100, 111) +
                                           font_lines("Bravura", 500, 500) + font_lines("Emmentaler-20", 200, 210) +
                                           font_lines("Emmentaler-26", 200, 210) + font_lines("MScore", 300, 320));
  auto range = [](uint64_t a, uint64_t b) {
    std::vector<uint64_t> out;
    for (uint64_t p = a; p <= b; ++p) out.push_back(p);
    return out;
  };
  struct Case {
    const char* what;
    std::vector<uint64_t> prints;
    std::optional<std::string> font;
  };
  std::vector<uint64_t> with_bravura = range(100, 105);
  // Print 500 is known, but from Bravura alone. Leland holds six of the seven prints and Bravura
  // one, so neither holds them all.
  with_bravura.push_back(500);
  std::vector<uint64_t> with_unknown = range(100, 111);
  // No font has these three, so they are set aside before the fonts are compared; the other twelve
  // still point to Leland.
  for (uint64_t p : {7000u, 7001u, 7002u}) with_unknown.push_back(p);
  std::vector<uint64_t> repeated = range(100, 103);
  // The list grows to eight entries with only four distinct prints, so it must fail just as the
  // plain list of four does.
  for (int i = 0; i < 4; ++i) repeated.push_back(100);
  // These cases fix four distinct prints as too few and twelve as enough; they do not settle where
  // the limit lies between the two.
  const std::vector<Case> cases = {
      {"twelve prints only Leland has", range(100, 111), "Leland"},
      {"prints the table does not know change nothing", with_unknown, "Leland"},
      {"four prints are too few", range(100, 103), std::nullopt},
      {"a repeated print counts once", repeated, std::nullopt},
      {"two fonts hold every print", range(200, 210), std::nullopt},
      {"a print the best font lacks", with_bravura, std::nullopt},
      {"the font left out of the search", range(300, 320), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(t.font_by_prints(c.prints), c.font) << c.what;
}

TEST(GlyphPrints, UnknownGlyphsAreRecodedWhenTheRecodingConfirmsTheSymbol) {
  // Prints 1 and 2 both recode to E0A4, but the second row claims a half head, so its recoding
  // contradicts it. Print 3 has a name and no Unicode value. Print 1 also stands under the Mup
  // font, so a refusal there comes from the font's name and not from a missing row.
  const std::string table =
      symbol_lines() + "@Bravura\n" + hex(1) + " 0|E0A4| " + std::to_string(number_of("Head(Black)")) + "\n" + hex(2) +
      " 0|E0A4| " + std::to_string(number_of("Head(Half)")) + "\n" + hex(3) + " 0||noteheadBlack " +
      std::to_string(number_of("Head(Black)")) + "\n" + hex(4) + " 0|E0A9| " + std::to_string(number_of("XHead")) +
      "\n@Type3 Mup\n" + hex(1) + " 71|| " + std::to_string(number_of("Head(Black)")) + "\n";
  const PrintsTable t = PrintsTable::parse(table);
  // Code 0x99 and the x of 0.25 appear in no row, so the checks can tell what a recoding replaced
  // (the code) from what it kept (the place).
  auto glyph = [](const char* font, uint32_t unicode) {
    MusicGlyph g;
    g.font = font;
    g.code = 0x99;
    g.unicode = unicode;
    g.x = 0.25f;
    return g;
  };
  // Recoding applies to glyphs that classify as Unknown, so this must hold for the cases after it
  // to mean anything.
  ASSERT_TRUE(classify_glyph(glyph("Bravura", 0xFFFFFFFFu)).is(SymbolKind::Unknown));
  auto recoded = t.identify(glyph("Bravura", 0xFFFFFFFFu), 1);
  ASSERT_TRUE(recoded);
  EXPECT_EQ(recoded->unicode, 0xE0A4u);
  EXPECT_EQ(recoded->code, 0u);
  EXPECT_FLOAT_EQ(recoded->x, 0.25f);  // the placing is kept
  EXPECT_EQ(classify_glyph(*recoded).text(), "Head(Black)");
  // The row for print 3 has no Unicode value, so the glyph's own value stays and the name alone
  // carries the symbol.
  auto by_name = t.identify(glyph("Bravura", 0xFFFFFFFFu), 3);
  ASSERT_TRUE(by_name);
  EXPECT_EQ(by_name->name, "noteheadBlack");
  EXPECT_EQ(by_name->unicode, 0xFFFFFFFFu);

  struct Case {
    const char* what;
    MusicGlyph g;
    uint64_t print;
    bool off;
    bool askable;  // refused only once the table is looked at
  };
  // The first three cases get as far as the table and fail there: print 2 recodes to a black head
  // where its row says half, and print 9 has no row. The last three are settled by the glyph, its
  // font or the switch.
  const std::vector<Case> refused = {
      {"the recoding classifies otherwise", glyph("Bravura", 0xFFFFFFFFu), 2, false, true},
      {"a drum head's text never matches", glyph("Bravura", 0xFFFFFFFFu), 4, false, true},
      {"an unknown print", glyph("Bravura", 0xFFFFFFFFu), 9, false, true},
      {"an already known glyph", glyph("Bravura", 0xE0A3), 1, false, false},
      {"a Mup font", glyph("Type3 Mup", 0xFFFFFFFFu), 1, false, false},
      {"prints switched off", glyph("Bravura", 0xFFFFFFFFu), 1, true, false},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(t.identify(c.g, c.print, c.off)) << c.what;
    // What is refused without the table is told before any table is parsed.
    EXPECT_EQ(PrintsTable::may_identify(c.g, c.off), c.askable) << c.what;
  }
}

TEST(GlyphPrints, FontNamesThatHideAMusicFont) {
  // The cases show two patterns. One is "CairoFont" followed by groups of a hyphen and digits,
  // none of them empty. The other is "TT", at least one hex digit in either case, then "t" or "o"
  // with two digits, and possibly an asterisk and a number: "TT1Gt00" fails because G is no hex
  // digit, and "TT5Fo00x" because of its tail.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"CairoFont-0-0", true}, {"CairoFont-12", true}, {"CairoFont-", false}, {"CairoFont-1-", false},
      {"CairoFont-a", false},  {"TT1A2Bt00", true},    {"TT5Fo00*1", true},   {"TT5Fo00x", false},
      {"TTt00", false},        {"TT1Gt00", false},     {"Bravura", false},    {"TTffffo00", true},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(print_candidate(name), want) << name;
}

TEST(GlyphPrints, EveryRowOfTheProgramsTableConfirmsItsSymbol) {
  // A glyph of the row's font that shows nothing is recoded by the row and classifies as it says.
  const PrintsTable& t = glyph_prints();
  const auto rows = t.rows();
  ASSERT_GT(rows.size(), 20u);
  for (const auto& r : rows) {
    MusicGlyph g;
    g.font = r.font;
    g.code = 0xFFFFFFFFu;
    // Some fonts may give even this glyph a symbol. Their rows are passed over, because identify
    // refuses a glyph that is not Unknown.
    if (!classify_glyph(g).is(SymbolKind::Unknown)) continue;
    auto recoded = t.identify(g, r.print);
    ASSERT_TRUE(recoded) << r.font << " " << r.print;
    EXPECT_EQ(classify_glyph(*recoded).text(), r.glyph.symbol) << r.font;
  }
  // The rows' prints are unique within each font.
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (rows[i].font == rows[i - 1].font) {
      // Comparing neighbours is enough, since rows() is ordered by font and then print and a
      // repeated print would stand next to its twin.
      EXPECT_NE(rows[i].print, rows[i - 1].print);
    }
}

}  // namespace

#include "score_reader/src/pdf/score_pdf.hpp"
#include "tests/support/pdf_builder.hpp"

namespace {

TEST(GlyphPrints, GlyphsOfLilyPondPdfsHaveThePrintsOfDebiansEmmentaler) {
  // The table's Emmentaler rows come from the font files; the PDFs embed subsets of them, and
  // every named glyph drawn there must have the print of the same glyph in the file.
  const PrintsTable& t = glyph_prints();
  std::size_t compared = 0;
  for (const char* name : {"lilypond-tune.pdf", "lilypond-scene.pdf", "lilypond-marks.pdf"}) {
    auto bytes = test_pdf::read_file(test_pdf::fixture(name));
    auto score = score_reader::pdf::ScorePdf::load(bytes);
    ASSERT_TRUE(score) << name;
    for (std::size_t i = 0; i < score->page_count(); ++i) {
      auto p = score->page_made_by(i, score->producer(), true);
      for (std::size_t g = 0; g < p.glyphs.size() && g < p.glyph_prints.size(); ++g) {
        const MusicGlyph& glyph = p.glyphs[g];
        if (!glyph.font.starts_with("Emmentaler-") || !glyph.name || !p.glyph_prints[g]) continue;
        // A glyph without a symbol need not have a row in the table, so it is left out before the
        // lookup is required to succeed.
        if (classify_glyph(glyph).is(SymbolKind::Unknown)) continue;
        const KnownGlyph* k = t.find(glyph.font, *p.glyph_prints[g]);
        ASSERT_NE(k, nullptr) << name << " " << glyph.font << " " << *glyph.name;
        EXPECT_EQ(k->name, glyph.name) << name;
        ++compared;
      }
    }
  }
  // The loop passes over many glyphs, and without this count the test would also pass if it
  // compared none.
  EXPECT_GT(compared, 30u);
}

TEST(GlyphPrints, GlyphsOfAMusixTexPdfHaveThePrintsOfDebiansMusixFonts) {
  // pdfTeX embeds subsets of MusiXTeX's Type 1 files, whose rows the table takes at each code;
  // the copy cairo writes of the same page codes its glyphs afresh, and the prints recode them.
  const PrintsTable& t = glyph_prints();
  for (const char* name : {"musixtex-signs.pdf", "musixtex-signs-cairo.pdf"}) {
    SCOPED_TRACE(name);
    auto score = score_reader::pdf::ScorePdf::load(test_pdf::read_file(test_pdf::fixture(name)));
    ASSERT_TRUE(score);
    auto p = score->page_made_by(0, score->producer(), true);
    std::size_t compared = 0;
    std::vector<std::string> seen;
    for (std::size_t g = 0; g < p.glyphs.size() && g < p.glyph_prints.size(); ++g) {
      const MusicGlyph& glyph = p.glyphs[g];
      if (glyph.font != "TeX-musix20" || !p.glyph_prints[g]) continue;
      const KnownGlyph* k = t.find(glyph.font, *p.glyph_prints[g]);
      ASSERT_NE(k, nullptr) << glyph.code;
      // For the cairo copy this holds only if the page's glyphs were already recoded when it was
      // read, as the file itself gives them other codes.
      EXPECT_EQ(k->code, glyph.code);
      EXPECT_EQ(classify_glyph(glyph).text(), k->symbol);
      seen.push_back(k->symbol);
      ++compared;
    }
    EXPECT_GT(compared, 15u);
    for (const char* want : {"Clef(G)", "Head(Black)", "Head(Half)", "Accidental(Sharp)", "Accidental(Flat)",
                             "Rest(Quarter)", "Flag { up: true, count: 1 }", "Flag { up: false, count: 1 }"})
      EXPECT_NE(std::find(seen.begin(), seen.end(), want), seen.end()) << want;
  }
}

TEST(GlyphPrints, AMusicFontEmbeddedUnderAMadeUpNameIsFoundByItsPrints) {
  // The cairo copy of the MusiXTeX page with its music fonts renamed as a converter names the
  // fonts it embeds (the names keep their length, so the file's offsets hold). The subset with
  // the clef, accidentals, flags and rest is found by its prints and shows the same glyphs; the
  // subset of two note heads has too few prints to name a font and is read as text.
  const std::vector<uint8_t> bytes = test_pdf::read_file(test_pdf::fixture("musixtex-signs-cairo.pdf"));
  // Replaces names directly in the file's bytes. Each name and its replacement are 14 characters
  // long, as "JHTKGL+musix20" and "CairoFont-0-00" are; another length would move everything after
  // it away from the offsets the PDF records. The search resumes at the place just replaced, so a
  // replacement must not contain the name it replaces or the loop would not end.
  auto renamed = [&](const std::vector<std::pair<std::string, std::string>>& names) {
    std::string text(bytes.begin(), bytes.end());
    for (const auto& [from, to] : names)
      for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
        text.replace(at, from.size(), to);
    return std::vector<uint8_t>(text.begin(), text.end());
  };
  auto symbols_of = [](const std::vector<uint8_t>& pdf) {
    auto score = score_reader::pdf::ScorePdf::load(pdf);
    // ASSERT_TRUE returns without a value and cannot be used in a lambda that returns a list, so a
    // failed load is reported here and gives an empty list below.
    EXPECT_TRUE(score);
    std::vector<std::pair<std::string, std::string>> out;
    if (!score) return out;
    for (const MusicGlyph& g : score->page(0).glyphs) out.emplace_back(g.font, classify_glyph(g).text());
    return out;
  };
  const auto original = symbols_of(bytes);
  const auto signs = symbols_of(renamed({{"JHTKGL+musix20", "CairoFont-0-00"}}));
  // The pairs hold font names as well as symbols, so the glyphs must also carry the name of the
  // font that was found, not the made-up one.
  EXPECT_EQ(signs, original);
  const auto both = symbols_of(renamed({{"JHTKGL+musix20", "CairoFont-0-00"}, {"BWOBGD+musix20", "CairoFont-1-00"}}));
  std::vector<std::pair<std::string, std::string>> without_heads;
  for (const auto& g : original)
    if (!g.second.starts_with("Head(")) without_heads.push_back(g);
  // Both lists are in page order, so this asks that the note heads are gone and that everything
  // else is unchanged and in its old order.
  EXPECT_EQ(both, without_heads);
  // A font that is not named as a converter names its fonts is not looked for.
  const auto plain = symbols_of(renamed({{"JHTKGL+musix20", "JHTKGL+plain20"}}));
  // The subset is the one found by its prints above; under this name its prints are not consulted,
  // so its clef is not recognised.
  EXPECT_EQ(std::count_if(plain.begin(), plain.end(), [](const auto& g) { return g.second == "Clef(G)"; }), 0);
}

}  // namespace
