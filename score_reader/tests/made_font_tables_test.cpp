// The glyph prints and outline template tables for music fonts that are not on this machine hold
// no rows of their own. Their machinery is proven with a font we make: its glyphs' outlines, read
// by our own Type 3 reader, give the prints and the shapes of rows written in the tables' formats
// under such a font's name, and those rows then find the font and name its glyphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score_reader/src/pdf/fonts/shape_cache.hpp"
#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/src/symbols/prints.hpp"
#include "score_reader/src/symbols/templates.hpp"

using namespace score_reader;
using symbols::Symbol;

namespace {

// One glyph of the made font: its procedure (in thousandths of the text size), the code it is
// shown with, and what the font we stand it for has at that place.
struct MadeGlyph {
  std::string name;
  std::string proc;
  uint32_t unicode;  // the SMuFL character of the stood-for font
  Symbol symbol;
};

// Shapes of distinct proportions or subpath counts, so that no two compete in a match.
const std::vector<MadeGlyph>& made_font() {
  static const std::vector<MadeGlyph> glyphs = {
      {"g1", "0 0 d0 0 125 m 0 250 150 250 325 125 c 325 0 175 0 0 125 c h f", 0xE0A4,
       Symbol::head(symbols::Head::Black)},
      {"g2", "0 0 d0 0 0 m 325 0 l 325 250 l 0 250 l h 60 60 m 60 190 l 265 190 l 265 60 l h f", 0xE0A3,
       Symbol::head(symbols::Head::Half)},
      {"g3", "0 0 d0 0 0 m 450 0 l 450 250 l 0 250 l h 100 60 m 100 190 l 350 190 l 350 60 l h f", 0xE0A2,
       Symbol::head(symbols::Head::Whole)},
      {"g4", "0 0 d0 0 0 m 60 0 l 60 750 l 0 750 l h 190 0 m 250 0 l 250 750 l 190 750 l h f", 0xE262,
       Symbol::accidental(symbols::Accidental::Sharp)},
      {"g5", "0 0 d0 0 0 m 200 150 l 40 300 l 40 625 l 0 625 l h f", 0xE260,
       Symbol::accidental(symbols::Accidental::Flat)},
      {"g6", "0 0 d0 0 0 m 250 375 l 0 750 l 250 750 l 0 375 l 250 0 l h f", 0xE4E5,
       Symbol::rest(symbols::Value::Quarter)},
  };
  return glyphs;
}

pdf::fonts::Program made_program() {
  pdf::fonts::Type3Program t3;
  for (const auto& g : made_font()) t3.procs[g.name] = g.proc;
  t3.matrix = {0.001f, 0, 0, 0.001f, 0, 0};
  return pdf::fonts::Program{t3};
}

std::string hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

std::string symbol_lines() {
  std::string out;
  const auto& t = symbols::print_symbol_texts();
  for (std::size_t k = 0; k < t.size(); ++k) out += "!" + std::to_string(k) + " " + t[k] + "\n";
  return out;
}

std::size_t number_of(const std::string& text) {
  const auto& t = symbols::print_symbol_texts();
  return std::size_t(std::find(t.begin(), t.end(), text) - t.begin());
}

}  // namespace

TEST(MadeFontTables, PrintRowsUnderAMissingFontsNameFindAndRecodeIt) {
  const pdf::fonts::Program program = made_program();
  std::string table = symbol_lines() + "# rows of a font we stand Leland for\n@Leland\n";
  std::vector<uint64_t> prints;
  for (std::size_t i = 0; i < made_font().size(); ++i) {
    const MadeGlyph& g = made_font()[i];
    auto outline = pdf::fonts::program_glyph(program, uint32_t(i + 1), g.name, std::nullopt);
    ASSERT_TRUE(outline) << g.name;
    prints.push_back(pdf::fonts::glyph_print(*outline));
    char key[64];
    std::snprintf(key, sizeof key, "%zu|%X|", i + 1, g.unicode);
    table += hex(prints.back()) + " " + key + " " + std::to_string(number_of(g.symbol.text())) + "\n";
  }
  // Two glyphs of another font share prints with it; they do not hide it.
  table += "@Petaluma\n" + hex(prints[0]) + " 7|E0A4| " + std::to_string(number_of("Head(Black)")) + "\n" +
           hex(prints[1]) + " 8|E0A3| " + std::to_string(number_of("Head(Half)")) + "\n";
  const symbols::PrintsTable t = symbols::PrintsTable::parse(table);
  EXPECT_EQ(t.glyph_count(), made_font().size() + 2);
  for (std::size_t i = 0; i < prints.size(); ++i)
    for (std::size_t j = i + 1; j < prints.size(); ++j) EXPECT_NE(prints[i], prints[j]) << i << " " << j;

  EXPECT_EQ(t.font_by_prints(prints), "Leland");
  EXPECT_EQ(t.font_by_prints({prints[0], prints[1], prints[2], prints[3]}), std::nullopt) << "four are too few";

  // Each glyph, shown under the found name with a code that says nothing, is recoded to the
  // character the table gives it and confirmed by its ordinary classification.
  for (std::size_t i = 0; i < made_font().size(); ++i) {
    const MadeGlyph& g = made_font()[i];
    primitives::MusicGlyph shown;
    shown.font = "Leland";
    shown.code = uint32_t(40 + i);
    shown.name = g.name;
    ASSERT_TRUE(symbols::classify_glyph(shown).is(symbols::SymbolKind::Unknown)) << g.name;
    auto recoded = t.identify(shown, prints[i]);
    ASSERT_TRUE(recoded) << g.name;
    EXPECT_EQ(recoded->unicode, g.unicode);
    EXPECT_EQ(recoded->code, uint32_t(i + 1));
    EXPECT_EQ(symbols::classify_glyph(*recoded), g.symbol);
    EXPECT_FALSE(t.identify(shown, prints[i], true)) << "switched off";
  }
}

TEST(MadeFontTables, TemplateRowsUnderAMissingFontsNameNameItsShapes) {
  const pdf::fonts::Program program = made_program();
  // A music font's staff space is a quarter of its text size; the glyphs stand at text size 1.
  constexpr float kSpace = 0.25f;
  auto identity = [](pdf::P p) { return p; };
  std::vector<primitives::Blob> shapes;
  symbols::outline::TemplateTable rows{"WIKIFONIA", true, {}};
  for (std::size_t i = 0; i < made_font().size(); ++i) {
    auto outline = pdf::fonts::program_glyph(program, uint32_t(i + 1), made_font()[i].name, std::nullopt);
    ASSERT_TRUE(outline);
    auto blob = pdf::fonts::glyph_blob(*outline, identity, {0, 0, 1, 1});
    ASSERT_TRUE(blob) << made_font()[i].name;
    shapes.push_back(*blob);
    rows.rows.push_back({made_font()[i].symbol, (blob->right - blob->left) / kSpace,
                         (blob->bottom - blob->top) / kSpace, uint32_t(blob->subpaths), blob->ink, 0, "Leland"});
  }
  const symbols::outline::Library lib = {rows, {"TEMPLATES", false, {}}};
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const Symbol want = made_font()[i].symbol;
    // The font's own name maps to its template font; the shape is named at its own size and at
    // a larger one.
    EXPECT_EQ(symbols::outline::shape_of_unknown(shapes[i], "Leland", 1, 1, kSpace, 0, lib), want) << want.text();
    EXPECT_EQ(symbols::outline::shape_of_unknown(shapes[i], "LelandText", 1.1f, 1.1f, kSpace, 0, lib), want)
        << want.text();
    // Another known font's name keeps to that font's (here absent) rows: at most the size rules
    // of plain sharps and naturals answer.
    auto other = symbols::outline::classify(shapes[i], "Gootville", 1, 1, kSpace, 0, lib);
    EXPECT_TRUE(!other || other->font.empty()) << want.text();
    auto m = symbols::outline::classify(shapes[i], "Leland", 1, 1, kSpace, 0, lib);
    ASSERT_TRUE(m) << want.text();
    EXPECT_EQ(m->font, "Leland");
    EXPECT_NEAR(m->ratio, 1.0f, 1e-4f);
  }
  // The vote over the heads names the font when the producer fits it.
  std::vector<symbols::outline::PageCandidate> heads;
  for (int n = 0; n < 3; ++n)
    for (std::size_t i = 0; i < 3; ++i) heads.push_back({shapes[i], kSpace});
  EXPECT_EQ(symbols::outline::page_font_in(heads, "MuseScore 4.1", false, 1, 1, lib), "Leland");
  EXPECT_EQ(symbols::outline::page_font_in(heads, "LilyPond 2.24", false, 1, 1, lib), std::nullopt);
}
