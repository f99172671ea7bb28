// ToUnicode CMaps read into code → character maps, and the music glyphs they name.
#include <gtest/gtest.h>

#include <span>

#include "score_reader/src/pdf/fonts/to_unicode.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/symbols/classify.hpp"
#include "tests/support/pdf_builder.hpp"

using namespace score_reader::pdf::fonts;

TEST(ToUnicode, HexTokens) {
  // An empty want means the token is refused. The limit is on the value, not the digit count: ten
  // digits holding 0x41 pass, while 0x100000000 needs a 33rd bit and fails.
  struct Case {
    const char* token;
    std::optional<uint32_t> want;
  } cases[] = {
      {"<0041>", 0x41}, {" <e0a4> ", 0xE0A4}, {"<+1F>", 0x1F}, {"<0000000041>", 0x41}, {"<100000000>", {}},
      {"<+>", {}},      {"<>", {}},           {"<12g4>", {}},  {"0041", {}},           {"<FFFFFFFF>", 0xFFFFFFFFu},
  };
  for (const auto& c : cases) EXPECT_EQ(hex_token(c.token), c.want) << c.token;
}

TEST(ToUnicode, CharsAndRangesLaterEntriesWinning) {
  // Code 2 is mapped twice, to U+E0A4 by bfchar and then to U+0041 by the one-code range, so 'A'
  // stays. In the array form the unreadable <zz> still uses up its place: 0x21 gets no entry and
  // 0x22 still takes U+E0A2.
  const char* text =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "4 beginbfchar\n<0001> <E0A3>\n<0002><E0A4>\n<0003> <D800>\n<0004> <1F3B5>\nendbfchar\n"
      "3 beginbfrange\n<0010> <0012> <E050>\n<0020> <0022> [<E0A0> <zz> <E0A2>]\n<0002> <0002> <0041>\n"
      "endbfrange\nendcmap\n";
  auto m = cmap_unicode(text);
  std::map<uint32_t, char32_t> want{{1, 0xE0A3},    {2, 'A'},       {0x10, 0xE050}, {0x11, 0xE051},
                                    {0x12, 0xE052}, {0x20, 0xE0A0}, {0x22, 0xE0A2}};
  EXPECT_EQ(m, want) << "surrogates and bfchar values beyond U+FFFF are not stored";
  auto chars = to_unicode_chars("<0001> <E0A3> <D800> <zz>");
  EXPECT_EQ(chars, (std::vector<char32_t>{1, 0xE0A3}));
}

TEST(ToUnicode, HostileRangesAreCapped) {
  // The range spans 2^32 codes, so the cap bounds both time and memory. Its targets start at
  // U+10000, which a range may store though a bfchar entry may not.
  auto m = cmap_unicode("beginbfrange <00000000> <FFFFFFFF> <00010000> endbfrange");
  EXPECT_EQ(m.size(), kMaxRangeCodes);
  // Without endbfchar the complete pair is kept, and the last code, having no target, is dropped.
  auto unclosed = cmap_unicode("beginbfchar <01> <41> <02>");
  EXPECT_EQ(unclosed, (std::map<uint32_t, char32_t>{{1, 'A'}}));
}

TEST(ToUnicode, MuseScoreGlyphsAreNamedByTheirCMap) {
  auto bytes = test_pdf::read_file(test_pdf::fixture("musescore-tune.pdf"));
  auto pdf = score_reader::pdf::ScorePdf::load(std::span<const uint8_t>(bytes.data(), bytes.size()));
  ASSERT_TRUE(pdf);
  auto prims = pdf->page(0);
  // With no glyphs the loop below would pass without checking anything.
  ASSERT_FALSE(prims.glyphs.empty());
  for (size_t i = 0; i < prims.glyphs.size(); ++i) {
    EXPECT_FALSE(score_reader::symbols::classify_glyph(prims.glyphs[i]).is(score_reader::symbols::SymbolKind::Unknown))
        << prims.glyphs[i].code;
  }
  EXPECT_FALSE(prims.texts.empty()) << "the text font's codes decode through its CMap";
}
