// The fonts of a loaded document: their names without subset tags, and the widths, differences
// and scales read from a font dictionary.
#include "score_reader/src/pdf/score_pdf.hpp"

#include <gtest/gtest.h>

#include "score_reader/src/pdf/fonts/font_info.hpp"
#include "score_reader/src/pdf/score_pdf_impl.hpp"
#include "tests/support/pdf_builder.hpp"

using namespace score_reader::pdf;

namespace {
// The document is moved out of the result, so the caller owns it; the error text is streamed only
// when the load failed.
ScorePdf load(const std::vector<uint8_t>& bytes) {
  auto r = ScorePdf::load(bytes);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
  return std::move(*r);
}
}  // namespace

// The fonts the page names, in its own resources and in those of a form it draws (a composite
// font with its descendant), without subset tags; a font object that no page names is not one.
TEST(ScorePdfFonts, FontNamesWithoutSubsetTags) {
  // The listed objects are numbered from 5 on: F1 to F4 are 5 to 8, the font no page names is 9,
  // the form is 10, its composite font 11 and the descendant 12.
  ScorePdf pdf = load(test_pdf::one_page(
      "/Resources << /Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R /F4 8 0 R >> /XObject << /X 10 0 R >> >>", "",
      {"<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Emmentaler-20 >>",
       "<< /Type /Font /Subtype /Type1 /BaseFont /GHIJKL+Emmentaler-20 >>",
       "<< /Type /Font /Subtype /Type1 /BaseFont /C059-Roman >>", "<< /Type /Font /Subtype /Type1 >>",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Unused-Font >>",
       test_pdf::stream("", "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /Font << /F5 11 0 R >> >>"),
       "<< /Type /Font /Subtype /Type0 /BaseFont /MNOPQR+Bravura-Identity-H /DescendantFonts [12 0 R] >>",
       "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /MNOPQR+Bravura >>"}));
  // The names come sorted and without repeats: the two Emmentaler subsets give one entry, and
  // object 8, which has no BaseFont, gives none.
  EXPECT_EQ(pdf.font_names(), (std::vector<std::string>{"Bravura", "Bravura-Identity-H", "C059-Roman", "Emmentaler-20"}));
  using score_reader::pdf::fonts::without_subset_tags;
  EXPECT_EQ(without_subset_tags("ABCDEF+Bravura"), "Bravura");
  EXPECT_EQ(without_subset_tags("ABCDEF+GHIJKL+Bravura"), "Bravura");
  // A prefix need not be six capitals to be cut.
  EXPECT_EQ(without_subset_tags("Foo+Bar"), "Bar");
  EXPECT_EQ(without_subset_tags("Bravura"), "Bravura");
  EXPECT_EQ(without_subset_tags("abcdef+Bravura"), "Bravura");
  // Only the first prefix goes here and the lower-case one behind it stays, whereas two capital
  // tags in a row both go.
  EXPECT_EQ(without_subset_tags("X+abcdef+Bravura"), "abcdef+Bravura");
}

TEST(ScorePdfFonts, FontInfoReadsWidthsDifferencesAndScales) {
  // These become objects 5 to 10, the numbers asked for below; 9 is reached only as the descendant
  // of 8.
  std::vector<std::string> objs = {
      "<< /Type /Font /Subtype /Type1 /BaseFont /AAAAAA+Tune /FirstChar 32 /Widths [500 /x 600.5] "
      "/Encoding << /Differences [65 /A /B 200 /C 300 /D] >> >>",
      "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 -0.001 0 0] >>",
      "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.02 0 0] >>",
      "<< /Type /Font /Subtype /Type0 /BaseFont /Cid /Encoding /Identity-H /DescendantFonts [9 0 R] >>",
      "<< /Type /Font /Subtype /CIDFontType2 /DW 800 /W [1 [500 600] 10 12 700 5 3 900] >>",
      "<< >>",
  };
  ScorePdf pdf = load(test_pdf::one_page("", "", objs));
  // Borrowed from pdf, which has to outlive every object taken from it.
  QPDF& q = *pdf.impl().qpdf;
  using score_reader::pdf::fonts::font_info;
  auto simple = font_info(q.getObjectByID(5, 0));
  EXPECT_EQ(simple.name, "Tune");
  // An entry that is no number keeps its place as 0, so 600.5 stays the width of code 34 (32 + 2).
  EXPECT_EQ(simple.widths, (std::vector<float>{500, 0, 600.5f}));
  EXPECT_EQ(simple.first_char, 32);
  // Each number restarts the count and each name after it takes the next code: 65 gives A and 66
  // gives B. Code 300 does not fit in a byte, so D is dropped.
  EXPECT_EQ(simple.differences, (std::map<uint8_t, std::string>{{65, "A"}, {66, "B"}, {200, "C"}}));
  EXPECT_FLOAT_EQ(simple.width_scale, 0.001f);
  auto t3 = font_info(q.getObjectByID(6, 0));
  EXPECT_FLOAT_EQ(t3.width_scale, 0.001f);
  EXPECT_FLOAT_EQ(t3.glyph_scale, 1.0f);
  // The negative fourth number of the matrix shows only in the sign; glyph_scale above stays
  // positive.
  EXPECT_FLOAT_EQ(t3.y_sign, -1.0f);
  auto t3b = font_info(q.getObjectByID(7, 0));
  // The fourth matrix number against the first: 0.02 / 0.01 = 2. The width scale is the first
  // number alone.
  EXPECT_FLOAT_EQ(t3b.glyph_scale, 2.0f);
  EXPECT_FLOAT_EQ(t3b.width_scale, 0.01f);
  auto cid = font_info(q.getObjectByID(8, 0));
  EXPECT_TRUE(cid.two_byte);
  EXPECT_TRUE(cid.identity_unmapped);
  EXPECT_FLOAT_EQ(cid.default_width, 800);
  // Both forms of /W are read: 1 [500 600] gives widths to CIDs 1 and 2 in turn, 10 12 700 gives
  // one width to 10, 11 and 12. The range 5 to 3 runs backwards and adds nothing.
  EXPECT_EQ(cid.cid_widths, (std::map<uint32_t, float>{{1, 500}, {2, 600}, {10, 700}, {11, 700}, {12, 700}}));
  // An empty dictionary is no error: each field keeps a usable default, such as 1000 for the width
  // of a CID without its own.
  auto empty = font_info(q.getObjectByID(10, 0));
  EXPECT_EQ(empty.name, "");
  EXPECT_TRUE(empty.widths.empty());
  EXPECT_EQ(empty.first_char, 0);
  EXPECT_FLOAT_EQ(empty.default_width, 1000);
  EXPECT_FLOAT_EQ(empty.width_scale, 0.001f);
  EXPECT_FLOAT_EQ(empty.size_scale, 1);
  EXPECT_FLOAT_EQ(empty.y_sign, 1);
  EXPECT_FLOAT_EQ(empty.glyph_scale, 1);
  EXPECT_FALSE(empty.music || empty.two_byte || empty.identity_unmapped || empty.by_prints);
}
