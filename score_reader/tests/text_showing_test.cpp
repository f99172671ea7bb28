// Text showing and music glyph recording on small pages with hand-made fonts.
#include <gtest/gtest.h>

#include <string>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/symbols/classify.hpp"
#include "tests/support/pdf_builder.hpp"

using namespace score_reader::pdf;
using score_reader::primitives::PagePrimitives;

namespace {

// Fonts as objects 5 (F1, a text font), 6 (M1, a music font with glyph names) and 7 (T2, a
// two-byte font); more fonts can be passed as objects 8 on.
const std::string kText =
    "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /FirstChar 32 /Widths [250 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 500 500 500] /Encoding << /BaseEncoding /WinAnsiEncoding "
    "/Differences [36 /uniECA5 37 /uniE050] >> >>";
const std::string kMusic =
    "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Emmentaler-20 /FirstChar 65 /Widths [300 400 500] "
    "/Encoding << /Differences [65 /noteheads.s2 /clefs.G /tessaline-override:clef-f] >> >>";
const std::string kTwoByte =
    "<< /Type /Font /Subtype /Type0 /BaseFont /Sans /Encoding /Identity-H /DescendantFonts [<< /Type /Font "
    "/Subtype /CIDFontType2 /DW 1000 /W [32 [500] 65 [600]] >>] >>";

PagePrimitives page(const std::string& content, const std::string& producer = "",
                    const std::vector<std::string>& more_fonts = {}, GlyphOverrides overrides = {}) {
  std::string res = "<< /Font << /F1 5 0 R /M1 6 0 R /T2 7 0 R";
  for (std::size_t i = 0; i < more_fonts.size(); ++i)
    res += " /X" + std::to_string(i + 1) + " " + std::to_string(8 + i) + " 0 R";
  res += " >> >>";
  std::vector<std::string> extra = {kText, kMusic, kTwoByte};
  extra.insert(extra.end(), more_fonts.begin(), more_fonts.end());
  auto pdf = ScorePdf::load(test_pdf::one_page("/MediaBox [0 0 200 100] /Resources " + res, content, extra));
  EXPECT_TRUE(pdf.has_value());
  pdf->set_overrides(std::move(overrides));
  return pdf->page_made_by(0, producer, false);
}

}  // namespace

TEST(TextShowing, AdjustmentsSeparateWords) {
  // -250 is wider than 0.2 em: a space and two word extents; -150 is not.
  auto p = page("BT /F1 10 Tf 10 50 Td [(A) -250 (B)] TJ ET");
  ASSERT_EQ(p.texts.size(), 1u);
  EXPECT_EQ(p.texts[0].text, "A B");
  ASSERT_EQ(p.word_spans.size(), 1u);
  ASSERT_EQ(p.word_spans[0].size(), 2u);
  EXPECT_FLOAT_EQ(p.word_spans[0][0].first, 10.0f / 200);
  EXPECT_FLOAT_EQ(p.word_spans[0][0].second, 15.0f / 200);
  EXPECT_FLOAT_EQ(p.word_spans[0][1].first, 17.5f / 200);
  p = page("BT /F1 10 Tf 10 50 Td [(A) -150 (B)] TJ ET");
  EXPECT_EQ(p.texts.at(0).text, "AB");
  EXPECT_EQ(p.word_spans.at(0).size(), 1u);
  // A leading gap puts a space first, which the trimmed run loses.
  p = page("BT /F1 10 Tf 10 50 Td [-300 (A)] TJ ET");
  EXPECT_EQ(p.texts.at(0).text, "A");
  EXPECT_EQ(p.word_spans.at(0).size(), 1u);
  // Box and size: 0.8 em above the baseline and 0.2 below.
  EXPECT_FLOAT_EQ(p.texts[0].top, (100 - 58.0f) / 100);
  EXPECT_FLOAT_EQ(p.texts[0].bottom, (100 - 48.0f) / 100);
  EXPECT_FLOAT_EQ(p.texts[0].size, 0.1f);
  EXPECT_EQ(p.text_italic.size(), 1u);
  EXPECT_EQ(p.text_unmapped.size(), 1u);
  EXPECT_EQ(p.string_boxes.size(), 1u);
}

TEST(TextShowing, SpacesWidthsAndTwoByteCodes) {
  // Word spacing goes to byte 0x20; codes outside the widths advance 0.5 em; a zero width
  // advances nothing.
  auto p = page("BT /F1 10 Tf 5 Tw 10 50 Td (A A) Tj ( \x21) Tj (A) Tj ET");
  ASSERT_EQ(p.string_boxes.size(), 3u);
  // "A A": 5 + (2.5 + 5) + 5 = 17.5 points.
  EXPECT_FLOAT_EQ(p.string_boxes[0].second.right * 200, 27.5f);
  // " !": the space 2.5 + 5 word spacing, then '!' of width 0: 7.5 points.
  EXPECT_FLOAT_EQ(p.string_boxes[1].second.right * 200, 35);
  p = page("BT /F1 10 Tf 10 50 Td (\x10) Tj ET");
  EXPECT_FLOAT_EQ(p.string_boxes.at(0).second.right * 200, 15);
  // Two-byte codes: 0x0020 gets no word spacing; an odd last byte is a code of its own.
  p = page(std::string("BT /T2 10 Tf 5 Tw 10 50 Td <00200041> Tj <0041 41> Tj ET"));
  ASSERT_EQ(p.string_boxes.size(), 2u);
  EXPECT_FLOAT_EQ(p.string_boxes[0].second.right * 200, 10 + 5 + 6);
  EXPECT_FLOAT_EQ(p.string_boxes[1].second.right * 200, 21 + 6 + 6);
}

TEST(TextShowing, InvisibleAndHiddenShowingsRecordNothing) {
  // Render mode 3: no run, box or glyph, but the text matrix still advances.
  auto p = page("BT /F1 10 Tf 3 Tr 10 50 Td (AB) Tj 0 Tr (A) Tj ET BT /M1 10 Tf 3 Tr 10 20 Td (A) Tj ET");
  ASSERT_EQ(p.texts.size(), 1u);
  EXPECT_FLOAT_EQ(p.texts[0].left, 20.0f / 200);
  EXPECT_TRUE(p.glyphs.empty());
  // A red fill on iText pages hides the showing entirely, advance included.
  p = page("BT /F1 10 Tf 1 0 0 rg 10 50 Td (AB) Tj 0 g (A) Tj ET", "iText 5.5");
  ASSERT_EQ(p.texts.size(), 1u);
  EXPECT_FLOAT_EQ(p.texts[0].left, 10.0f / 200);
  EXPECT_EQ(page("BT /F1 10 Tf 1 0 0 rg 10 50 Td (AB) Tj ET", "Other").texts.size(), 1u);
}

TEST(TextShowing, MusicFontsGiveGlyphsTextFontsGiveRuns) {
  auto p = page("BT /M1 20 Tf 10 50 Td (ABC) Tj ET BT /F1 10 Tf 10 20 Td (A$%) Tj ET");
  // The music font: three glyphs and no run; the PDF's override-looking name is dropped.
  ASSERT_EQ(p.glyphs.size(), 3u);
  EXPECT_EQ(p.glyphs[0].font, "Emmentaler-20");
  EXPECT_EQ(p.glyphs[0].name, std::optional<std::string>("noteheads.s2"));
  EXPECT_EQ(score_reader::symbols::classify_glyph(p.glyphs[1]).text(), "Clef(G)");
  EXPECT_EQ(p.glyphs[2].name, std::nullopt);
  EXPECT_EQ(score_reader::symbols::classify_glyph(p.glyphs[2]).text(), "Unknown");
  EXPECT_FLOAT_EQ(p.glyphs[1].x, (10 + 20 * 0.3f) / 200);
  EXPECT_FLOAT_EQ(p.glyphs[1].y, 0.5f);
  EXPECT_FLOAT_EQ(p.glyphs[1].advance, 400);
  EXPECT_FLOAT_EQ(p.glyphs[1].width, 8.0f / 200);
  EXPECT_FLOAT_EQ(p.glyphs[1].size, 0.2f);
  EXPECT_EQ(p.glyph_blobs.size(), 3u);
  EXPECT_EQ(p.glyph_prints.size(), 3u);
  // The text font: a run whose SMuFL quarter note becomes U+1D15F and whose clef is dropped;
  // U+E050 is no octave sign, so no glyph either.
  ASSERT_EQ(p.texts.size(), 1u);
  EXPECT_EQ(p.texts[0].text, "A\xF0\x9D\x85\x9F");
  EXPECT_EQ(p.glyphs.size(), 3u);
}

TEST(TextShowing, OctaveSignsOfTextFontsAndTheUsersFontMarks) {
  std::string octave =
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /Widths [500] /Encoding << "
      "/Differences [65 /uniE510] >> >>";
  auto p = page("BT /X1 10 Tf 10 50 Td (A) Tj ET", "", {octave});
  ASSERT_EQ(p.glyphs.size(), 1u);
  EXPECT_EQ(p.glyphs[0].unicode, 0xE510u);
  EXPECT_EQ(p.glyphs[0].font, "Helvetica");
  // A music font the user marked as text gives runs, not glyphs.
  GlyphOverrides marks;
  marks.fonts.push_back({"Emmentaler-20", true});
  p = page("BT /M1 20 Tf 10 50 Td (AB) Tj ET", "", {}, marks);
  EXPECT_TRUE(p.glyphs.empty());
  EXPECT_EQ(p.texts.size(), 1u);
}

TEST(TextShowing, JumpSignsAndChordSuffixesOfTextFonts) {
  // A text font with music symbols at their SMuFL code points: its segno and coda are glyphs,
  // its clef is not; MuseJazz Text's superscript "7" and flat are the run's characters.
  std::string signs =
      "<< /Type /Font /Subtype /Type1 /BaseFont /MuseJazzText /FirstChar 65 /Widths [500 500 500 500 500] "
      "/Encoding << /Differences [65 /uniE047 /uniE048 /uniE050 /uniE197 /uniE188] >> >>";
  auto p = page("BT /X1 10 Tf 10 50 Td (ABC) Tj ET BT /X1 10 Tf 10 20 Td (DE) Tj ET", "", {signs});
  ASSERT_EQ(p.glyphs.size(), 2u);
  EXPECT_EQ(p.glyphs[0].unicode, 0xE047u);
  EXPECT_EQ(p.glyphs[1].unicode, 0xE048u);
  ASSERT_EQ(p.texts.size(), 1u);
  EXPECT_EQ(p.texts[0].text, "7\u266d");
}

TEST(GlyphRecording, MusixTexBeamPiecesJoin) {
  std::string widths;
  for (int i = 0; i < 256; ++i) widths += "1000 ";
  std::string beams = "<< /Type /Font /Subtype /Type1 /BaseFont /TeXMusix20 /FirstChar 0 /Widths [" + widths + "] >>";
  // Two rising pieces 0x82 (slope 0.05), the second starting where the first ends: one
  // quadrilateral spanning both.
  auto p = page("BT /X1 10 Tf 10 50 Td <82> Tj ET BT /X1 10 Tf 20 50.5 Td <82> Tj ET", "", {beams});
  EXPECT_TRUE(p.glyphs.empty());
  ASSERT_EQ(p.beams.size(), 1u);
  EXPECT_FLOAT_EQ(p.beams[0][1].first, 30.0f / 200);
  EXPECT_NEAR(p.beams[0][1].second, (100 - (50 + 10 * 0.1f - 0.6f)) / 100, 1e-6);
  // On one baseline the second piece does not continue the first; a steeper one (0x88) never does.
  EXPECT_EQ(page("BT /X1 10 Tf 10 50 Td <8282> Tj ET", "", {beams}).beams.size(), 2u);
  EXPECT_EQ(page("BT /X1 10 Tf 10 50 Td <82> Tj ET BT /X1 10 Tf 20 50.5 Td <88> Tj ET", "", {beams}).beams.size(), 2u);
  // A piece inside the previous one changes nothing.
  p = page("BT /X1 10 Tf 10 50 Td <82> Tj ET BT /X1 10 Tf 10 50 Td <82> Tj ET", "", {beams});
  ASSERT_EQ(p.beams.size(), 1u);
  EXPECT_FLOAT_EQ(p.beams[0][1].first, 20.0f / 200);
  // White paint that removes the beam: the next piece starts a new quadrilateral.
  p = page("BT /X1 10 Tf 10 50 Td <82> Tj ET 1 g 5 40 20 20 re f 0 g BT /X1 10 Tf 20 50.5 Td <82> Tj ET", "", {beams});
  ASSERT_EQ(p.beams.size(), 1u);
  EXPECT_FLOAT_EQ(p.beams[0][0].first, 20.0f / 200);
  // 0xBC is no beam piece: a glyph.
  p = page("BT /X1 10 Tf 10 50 Td <BC> Tj ET", "", {beams});
  EXPECT_TRUE(p.beams.empty());
  EXPECT_EQ(p.glyphs.size(), 1u);
}

TEST(GlyphRecording, FamilyAnchorOffsets) {
  std::string mup =
      "<< /Type /Font /Subtype /Type3 /BaseFont /Type3#20Mup /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 65 "
      "/Widths [600] >>";
  auto p = page("BT /X1 10 Tf 10 50 Td [-10000 (A)] TJ ET", "", {mup});
  ASSERT_EQ(p.glyphs.size(), 1u);
  EXPECT_EQ(p.glyphs[0].font, "Type3 Mup");
  EXPECT_NEAR(p.glyphs[0].x * 200, 10 + 10 * 9.7f, 1e-4);  // centred on its pen: pen 10 em less 0.3
  std::string widths;
  for (int i = 0; i < 64; ++i) widths += "500 ";
  std::string musix = "<< /Type /Font /Subtype /Type1 /BaseFont /TeXMusix20 /FirstChar 0 /Widths [" + widths + "] >>";
  p = page("BT /X1 10 Tf 10 50 Td <00> Tj ET BT /X1 10 Tf 10 50 Td <28> Tj ET BT /X1 10 Tf 10 50 Td <09> Tj ET", "",
           {musix});
  ASSERT_EQ(p.glyphs.size(), 3u);
  EXPECT_NEAR(p.glyphs[0].x * 200, 14.4f, 1e-4);               // code 0: 0.44 em along
  EXPECT_NEAR(p.glyphs[1].y * 100, 100 - (50 + 8.75f), 1e-4);  // codes 40-42: 0.875 em up
  EXPECT_NEAR(p.glyphs[2].width * 200, 4, 1e-4);               // code 9 placed 0.4 em wide
  EXPECT_FLOAT_EQ(p.glyphs[2].advance, 500);
}
