// The built-in music-font outlines: the table against fontTools reading the Bravura the program
// embeds, the boxes and the path text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "score_reader/src/patch_engine/glyph.hpp"
#include "score_reader/tests/command_output.hpp"

namespace {

namespace glyph = score_reader::patch_engine::glyph;

std::string read_text(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// fontTools over the embedded bravura.otf writes the same table as the one compiled in: every
// outline, segment by segment, rounded to whole font units.
TEST(GlyphOutlines, TableIsWhatFontToolsReadsFromTheEmbeddedFont) {
  const std::string root = TESSALINE_SOURCE_DIR;
  const std::string printed =
      test_tools::command_output({"/usr/bin/python3", root + "/scripts/fixtures/make-glyph-outlines", "--print"});
  EXPECT_EQ(printed, read_text(root + "/score_reader/src/patch_engine/glyph_outlines.inc"));
  // 54 rows: one a glyph.
  std::size_t rows = 0;
  for (std::size_t at = printed.find("    {0x"); at != std::string::npos; at = printed.find("    {0x", at + 1)) ++rows;
  EXPECT_EQ(rows, 54u);
}

// Boxes in font units (the minimum and maximum over every point, control points included).
TEST(GlyphOutlines, BoxesOfTheCheckGlyphs) {
  struct Row {
    const char* name;
    char32_t code;
    float x0, y0, x1, y1;
  };
  const Row rows[] = {
      {"noteheadBlack", 0xE0A4, 0, -125, 295, 125},   {"noteheadWhole", 0xE0A2, 0, -125, 422, 125},
      {"augmentationDot", 0xE1E7, 0, -50, 100, 50},   {"half note, stem up", 0xE1D3, 0, -145, 341, 875},
      {"accidentalSharp", 0xE262, 0, -348, 249, 350}, {"restQuarter", 0xE4E5, 1, -375, 270, 373},
      {"timeSigCommon", 0xE08A, 5, -249, 424, 251},   {"fingering 0", 0xED10, 20, -1, 235, 251},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto b = glyph::glyph_bounds(r.code);
    ASSERT_TRUE(b);
    EXPECT_FLOAT_EQ(b->min.first * 250, r.x0);
    EXPECT_FLOAT_EQ(b->min.second * 250, r.y0);
    EXPECT_FLOAT_EQ(b->max.first * 250, r.x1);
    EXPECT_FLOAT_EQ(b->max.second * 250, r.y1);
  }
  // A note head: one move, four curves, one close.
  EXPECT_EQ(glyph::outline(0xE0A4)->size(), 6u);
  EXPECT_EQ(glyph::outline(0xE1E7)->size(), 6u);
  EXPECT_EQ(glyph::outline(0xED10)->size(), 12u);
}

TEST(GlyphOutlines, PathTextOfABlackHead) {
  EXPECT_EQ(*glyph::pdf_path(0xE0A4, 100, 200, 10),
            "103.880 195.000 m\n"
            "107.440 195.000 111.800 198.280 111.800 201.680 c\n"
            "111.800 203.720 110.200 205.000 107.920 205.000 c\n"
            "103.520 205.000 100.000 201.760 100.000 198.320 c\n"
            "100.000 196.240 101.720 195.000 103.880 195.000 c\n"
            "h");
  auto b = glyph::glyph_bounds(0xE0A4);
  EXPECT_FLOAT_EQ(b->min.first, 0);
  EXPECT_FLOAT_EQ(b->min.second, -0.5f);
  EXPECT_FLOAT_EQ(b->max.first, 1.18f);
  EXPECT_FLOAT_EQ(b->max.second, 0.5f);
}

TEST(GlyphOutlines, CodesOutsideTheTableHaveNothing) {
  for (char32_t code : {char32_t(0xE0A5), char32_t(0xED17), char32_t(0xED16), char32_t(0)}) {
    EXPECT_FALSE(glyph::outline(code));
    EXPECT_FALSE(glyph::glyph_bounds(code));
    EXPECT_FALSE(glyph::pdf_path(code, 0, 0, 10));
  }
}

TEST(GlyphOutlines, FingeringDigitsSkipTheFontsLetters) {
  EXPECT_EQ(glyph::fingering_code(0), char32_t(0xED10));
  EXPECT_EQ(glyph::fingering_code(5), char32_t(0xED15));
  EXPECT_EQ(glyph::fingering_code(6), char32_t(0xED24));
  EXPECT_EQ(glyph::fingering_code(7), char32_t(0xED25));
  EXPECT_EQ(glyph::fingering_code(9), char32_t(0xED27));
  EXPECT_FALSE(glyph::fingering_code(10));
  for (uint32_t d = 0; d <= 9; ++d) EXPECT_TRUE(glyph::outline(*glyph::fingering_code(d))) << d;
}

// A point just left of the origin keeps its sign in three decimals.
TEST(GlyphOutlines, SmallNegativeNumbersKeepTheirSign) {
  // The black head's leftmost point is at x 0: drawn at -0.0004 it lands there.
  const std::string path = *glyph::pdf_path(0xE0A4, -0.0004f, 0, 10);
  EXPECT_NE(path.find("-0.000 "), std::string::npos) << path;
}

}  // namespace
