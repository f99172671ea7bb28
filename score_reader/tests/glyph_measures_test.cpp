// Glyph measures read from TrueType programs without drawing, against fontTools.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "score_reader/src/pdf/fonts/glyph_measures.hpp"
#include "score_reader/tests/command_output.hpp"
#include "tests/support/pdf_builder.hpp"

using namespace score_reader::pdf::fonts;

namespace {

// The reference script's output is read line by line and held against glyph_measures, first by
// glyph number and then, through code_measures, by byte code.
TEST(GlyphMeasures, EveryGlyphOfDejaVuMatchesFontTools) {
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  auto bytes = test_pdf::read_file(path);
  ASSERT_FALSE(bytes.empty()) << path;
  auto ours = glyph_measures(bytes);
  ASSERT_TRUE(ours);
  std::istringstream ref(test_tools::command_output(
      {"/usr/bin/python3", TESSALINE_SOURCE_DIR "/score_reader/tests/tools/glyph_measures_reference.py", path}));
  std::size_t compared = 0;
  std::map<uint8_t, std::size_t> code_glyphs;
  // Two forms of line count: "code 65 36" ties byte code 65 to glyph 36, and seven integers give a
  // glyph's number, contours, box and advance.
  for (std::string line; std::getline(ref, line);) {
    std::istringstream in(line);
    if (line.starts_with("code ")) {
      std::string word;
      int code;
      std::size_t gid;
      in >> word >> code >> gid;
      code_glyphs[uint8_t(code)] = gid;
      continue;
    }
    std::size_t gid;
    int contours, x0, y0, x1, y1, advance;
    // A line without seven integers is passed over; a glyph missed this way leaves the count
    // checked after the loop short.
    if (!(in >> gid >> contours >> x0 >> y0 >> x1 >> y1 >> advance)) continue;
    ASSERT_LT(gid, ours->size());
    ASSERT_TRUE((*ours)[gid]) << gid;
    const GlyphMeasure want{int16_t(contours), int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1), uint16_t(advance)};
    EXPECT_EQ(*(*ours)[gid], want) << "glyph " << gid;
    ++compared;
  }
  EXPECT_EQ(compared, ours->size()) << "fontTools did not run (/usr/bin/python3 with fontTools)";
  EXPECT_GT(compared, 1000u);
  // By code: the glyphs of the first byte-code subtable, each with its glyph's measure.
  auto codes = code_measures(bytes);
  ASSERT_TRUE(codes);
  EXPECT_EQ(codes->size(), code_glyphs.size());
  for (const auto& [code, gid] : code_glyphs) {
    ASSERT_TRUE(codes->count(code)) << int(code);
    EXPECT_EQ(codes->at(code), *(*ours)[gid]) << int(code);
  }
}

TEST(GlyphMeasures, ProgramsCutShortGiveNothing) {
  auto bytes = test_pdf::read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  // Cut short, the tables run past the data.
  for (std::size_t n : {std::size_t(0), std::size_t(5), std::size_t(20), bytes.size() / 2}) {
    // Lengths 0 and 5 end inside the 12-byte TrueType header and 20 inside the first 16-byte table
    // record (bytes 12 to 27). Half the file keeps the whole table directory, but its entries then
    // point past the end.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(n));
    EXPECT_FALSE(truetype_tables(cut)) << n;
    EXPECT_FALSE(glyph_measures(cut)) << n;
  }
}

}  // namespace
