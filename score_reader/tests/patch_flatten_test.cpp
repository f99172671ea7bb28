// Corrections and whole-page ink drawn into PDF pages: the operators each drawing writes, the
// page contents wrapped around the page's own, the resources the ink names, and the written
// files checked by qpdf, poppler and MuPDF.
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "score_reader/src/patch_engine/flatten.hpp"
#include "score_reader/src/patch_engine/glyph.hpp"
#include "score_reader/src/pdf/carried.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/tests/command_output.hpp"
#include "tests/support/pdf_builder.hpp"
#include "tests/support/run_tool.hpp"

namespace {

namespace fl = score_reader::patch_engine::flatten;
namespace glyph = score_reader::patch_engine::glyph;
using Handle = QPDFObjectHandle;

// The ink drawn into the file and the file written out again.
base::Result<std::vector<uint8_t>> inked(std::span<const uint8_t> pdf, const std::vector<fl::PageInk>& inks) {
  auto score = score_reader::pdf::ScorePdf::load(pdf);
  if (!score) return base::err("Could not read the PDF: " + score.error());
  if (auto drawn = fl::apply_ink(*score, inks); !drawn) return base::err(drawn.error());
  return score_reader::pdf::written_score(std::move(*score), std::nullopt, nullptr);
}

// Three pages; page 1 has its contents in an array, page 3 none.
std::vector<uint8_t> three_pages() {
  return test_pdf::build({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 612 792] >>",
      "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>",
      "<< /Type /Page /Parent 2 0 R /Contents [6 0 R 7 0 R] >>",
      "<< /Type /Page /Parent 2 0 R >>",
      test_pdf::stream("0 0 m 100 100 l S"),
      test_pdf::stream("10 10 m 50 50 l S"),
  });
}

struct Parsed {
  std::shared_ptr<QPDF> q = std::make_shared<QPDF>();
  std::vector<Handle> pages;
};
Parsed parsed(const std::vector<uint8_t>& bytes) {
  Parsed p;
  p.q->processMemoryFile("out.pdf", reinterpret_cast<const char*>(bytes.data()), bytes.size());
  p.pages = p.q->getAllPages();
  return p;
}

std::string stream_text(Handle h) {
  auto b = h.getStreamData(qpdf_dl_all);
  return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

std::filesystem::path written(const std::vector<uint8_t>& bytes, const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("tessaline-flatten-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto path = dir / name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

fl::PdfPatch head_patch(std::size_t page) {
  fl::PdfPatch p;
  p.page = page;
  p.whiteout = fl::Rect{0.25f, 0.25f, 0.75f, 0.75f};
  p.staff_lines = {0.25f, 0.5f, 0.75f, 0.7501f};
  p.strokes = {{0.3f, 0.3f, 0.3f, 0.6f}};
  p.glyph = 0xE0A4;
  p.at = {0.5f, 0.25f};
  p.space = 0.01f;
  return p;
}

TEST(PdfPatches, DrawWritesWhiteoutLinesStrokesAndGlyphInOrder) {
  const std::string text = fl::draw(head_patch(0), {0, 0, 612, 792});
  const std::string expected =
      "q\n1 g\n153.000 198.000 306.000 396.000 re f\n"
      // The lines on the white-out's top and bottom edges are drawn again, the one past it not.
      "0 G\n1.030 w\n153.000 594.000 m 459.000 594.000 l S\n"
      "0 G\n1.030 w\n153.000 396.000 m 459.000 396.000 l S\n"
      "0 G\n1.030 w\n153.000 198.000 m 459.000 198.000 l S\n"
      "0 G\n0.792 w\n183.600 554.400 m 183.600 316.800 l S\n"
      "0 g\n" +
      *glyph::pdf_path(0xE0A4, 306, 594, 7.92f) + "\nf\nQ\n";
  EXPECT_EQ(text, expected);

  fl::PdfPatch empty;
  EXPECT_EQ(fl::draw(empty, {0, 0, 612, 792}), "q\nQ\n");
  // A code point without an outline draws no glyph.
  fl::PdfPatch unknown = head_patch(0);
  unknown.glyph = 0xE0A5;
  EXPECT_EQ(fl::draw(unknown, {0, 0, 612, 792}).find(" c\n"), std::string::npos);
}

TEST(PdfPatches, PagesGetTheirDrawingAppendedAroundTheirOwnContent) {
  auto out = fl::apply_patches(three_pages(), {head_patch(0), head_patch(0), head_patch(2)});
  ASSERT_TRUE(out) << out.error();
  Parsed p = parsed(*out);
  ASSERT_EQ(p.pages.size(), 3u);
  // Page 1: [A, the old stream, B]; B holds both drawings in list order.
  Handle c0 = p.pages[0].getKey("/Contents");
  ASSERT_TRUE(c0.isArray());
  ASSERT_EQ(c0.getArrayNItems(), 3);
  EXPECT_EQ(stream_text(c0.getArrayItem(0)), "q\n");
  EXPECT_EQ(stream_text(c0.getArrayItem(1)), "0 0 m 100 100 l S");
  const std::string one = fl::draw(head_patch(0), {0, 0, 612, 792});
  EXPECT_EQ(stream_text(c0.getArrayItem(2)), "Q\nq\n1 0 0 1 0 0 cm\n" + one + one + "Q\n");
  EXPECT_FALSE(c0.getArrayItem(0).getDict().hasKey("/Filter"));
  // Page 2 untouched, page 3 (no contents) gets [A, B].
  EXPECT_EQ(p.pages[1].getKey("/Contents").getArrayNItems(), 2);
  EXPECT_EQ(p.pages[2].getKey("/Contents").getArrayNItems(), 2);

  ASSERT_TRUE(test_support::require_tool("qpdf"));
  auto check = test_support::run_tool({"qpdf", "--check", written(*out, "patched.pdf").string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("No syntax or stream encoding errors"), std::string::npos) << check.out;
}

TEST(PdfPatches, APatchPastTheLastPageFailsBeforeAnythingIsDrawn) {
  auto out = fl::apply_patches(three_pages(), {head_patch(0), head_patch(3)});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error(), "No page 4 in a file of 3");
  auto bad = fl::apply_patches(std::vector<uint8_t>{'x'}, {});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().rfind("Could not read the PDF: ", 0), 0u) << bad.error();
}

TEST(PdfPatches, TurnedPagesMapTheShownFrame) {
  auto pdf = test_pdf::one_page("/MediaBox [0 0 612 792] /Rotate 90", "");
  fl::PdfPatch p;
  p.page = 0;
  p.whiteout = fl::Rect{0, 0, 0.5f, 0.5f};
  auto out = fl::apply_patches(pdf, {p});
  ASSERT_TRUE(out) << out.error();
  Parsed q = parsed(*out);
  const std::string b = stream_text(q.pages[0].getKey("/Contents").getArrayItem(2));
  // The shown page is 792 wide and 612 high; its top-left corner is the default space's origin.
  EXPECT_EQ(b, "Q\nq\n0 1 -1 0 612 0 cm\nq\n1 g\n0.000 306.000 396.000 306.000 re f\nQ\nQ\n");
}

// A page turned by qpdf itself, and a cropped page: the frame is the page as shown.
TEST(PdfPatches, PagesTurnedByQpdfAndCroppedPagesUseTheShownFrame) {
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  const auto plain = written(test_pdf::one_page("/MediaBox [0 0 612 792]", "0 0 m 1 1 l S"), "plain.pdf");
  const auto turned = plain.parent_path() / "turned.pdf";
  auto r = test_support::run_tool({"qpdf", "--rotate=+90:1", plain.string(), turned.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream f(turned, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  fl::PdfPatch p;
  p.whiteout = fl::Rect{0, 0, 0.5f, 0.5f};
  auto out = fl::apply_patches(bytes, {p});
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(stream_text(parsed(*out).pages[0].getKey("/Contents").getArrayItem(2)),
            "Q\nq\n0 1 -1 0 612 0 cm\nq\n1 g\n0.000 306.000 396.000 306.000 re f\nQ\nQ\n");

  // Cropped to 400 x 600 from (100, 100): the shown frame's corner is the crop box's.
  auto cropped = fl::apply_patches(test_pdf::one_page("/MediaBox [0 0 612 792] /CropBox [100 100 500 700]", ""), {p});
  ASSERT_TRUE(cropped) << cropped.error();
  EXPECT_EQ(stream_text(parsed(*cropped).pages[0].getKey("/Contents").getArrayItem(2)),
            "Q\nq\n1 0 0 1 100 100 cm\nq\n1 g\n0.000 300.000 200.000 300.000 re f\nQ\nQ\n");
}

TEST(PdfPatches, ShortestNumbers) {
  EXPECT_EQ(fl::shortest(1), "1");
  EXPECT_EQ(fl::shortest(-1), "-1");
  EXPECT_EQ(fl::shortest(612), "612");
  EXPECT_EQ(fl::shortest(0.5f), "0.5");
  EXPECT_EQ(fl::shortest(-0.0f), "0");
  EXPECT_EQ(fl::shortest(0.00001f), "0.00001");
  EXPECT_EQ(fl::shortest(0.86f), "0.86");
}

// Poppler and MuPDF draw the patched page alike: white under the white-out but for the line
// drawn again, the glyph's ink where it was put.
TEST(PdfPatches, PopplerAndMuPdfAgreeOnThePatchedPage) {
  auto pdf = test_pdf::one_page("/MediaBox [0 0 200 200]", "0 g 0 0 200 200 re f");
  fl::PdfPatch p;
  p.whiteout = fl::Rect{0.1f, 0.1f, 0.9f, 0.9f};
  p.staff_lines = {0.2f};
  p.glyph = 0xE0A4;
  p.at = {0.4f, 0.6f};
  p.space = 0.1f;
  auto out = fl::apply_patches(pdf, {p});
  ASSERT_TRUE(out) << out.error();
  const auto file = written(*out, "agree.pdf");
  for (const char* tool : {"pdftoppm", "mutool", "compare"}) ASSERT_TRUE(test_support::require_tool(tool));
  const auto dir = file.parent_path();
  auto a =
      test_support::run_tool({"pdftoppm", "-r", "72", "-gray", "-singlefile", file.string(), (dir / "a").string()});
  ASSERT_EQ(a.status, 0) << a.err;
  auto b = test_support::run_tool(
      {"mutool", "draw", "-q", "-r", "72", "-c", "gray", "-o", (dir / "b.pgm").string(), file.string(), "1"});
  ASSERT_EQ(b.status, 0) << b.err;
  auto diff = test_support::run_tool(
      {"compare", "-metric", "AE", "-fuzz", "30%", (dir / "a.pgm").string(), (dir / "b.pgm").string(), "null:"});
  // AE counts the pixels that differ by more than the fuzz: the two smooth the edges of the
  // 2.6-pixel line differently (two rows of it), nothing else may differ.
  EXPECT_LT(std::stod(diff.err), 400.0) << diff.err;
  // Pixel values from one renderer: white inside, black outside, the line and the head inked.
  auto pixel = [&](int x, int y) {
    auto r = test_support::run_tool({"convert", (dir / "a.pgm").string(), "-format",
                                     "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "})]", "info:"});
    return std::stoi(r.out);
  };
  EXPECT_EQ(pixel(5, 5), 0);        // outside: the page's black
  EXPECT_EQ(pixel(150, 150), 255);  // inside the white-out
  EXPECT_LT(pixel(100, 40), 128);   // the staff line at y 0.2, drawn again
  EXPECT_LT(pixel(92, 120), 128);   // inside the head at (80 + 0.59 * 20, 120)
}

TEST(PageInk, MusicFontHoldsTheGlyphsUsedInAscendingOrder) {
  fl::PageInk ink;
  ink.glyphs = {{0xE262, 0.5f, 0.5f, 0.01f},
                {0xE0A4, 0.2f, 0.5f, 0.01f},
                {0xE262, 0.6f, 0.5f, 0.01f},
                {0xE0A5, 0.1f, 0.1f, 0.01f}};
  ink.texts = {{"C\xe2\x99\xafm7", 0.1f, 0.1f, 10.0f / 792}};
  auto out = inked(test_pdf::one_page("/MediaBox [0 0 612 792]", "0 0 m 1 1 l S"), {ink});
  ASSERT_TRUE(out) << out.error();
  Parsed p = parsed(*out);
  Handle fonts = p.pages[0].getKey("/Resources").getKey("/Font");
  Handle font = fonts.getKey("/ZorvBravura");
  ASSERT_TRUE(font.isDictionary());
  EXPECT_EQ(font.getKey("/Subtype").getName(), "/Type3");
  EXPECT_EQ(font.getKey("/Encoding").getKey("/Differences").unparse(), "[ 0 /uniE0A4 /uniE262 ]");
  EXPECT_EQ(font.getKey("/LastChar").getIntValue(), 1);
  const std::string cmap = stream_text(font.getKey("/ToUnicode"));
  EXPECT_NE(cmap.find("2 beginbfchar\n<00> <E0A4>\n<01> <E262>\nendbfchar"), std::string::npos) << cmap;
  const std::string proc = stream_text(font.getKey("/CharProcs").getKey("/uniE0A4"));
  EXPECT_EQ(proc.rfind("295 0 0 -125 295 125 d1\n97.000 -125.000 m\n", 0), 0u) << proc;
  EXPECT_EQ(font.getKey("/Widths").getArrayItem(0).getNumericValue(), 295);
  EXPECT_EQ(fonts.getKey("/ZorvHelv").getKey("/BaseFont").getName(), "/Helvetica");

  const auto file = written(*out, "ink.pdf");
  for (const char* tool : {"qpdf", "pdffonts", "pdftotext"}) ASSERT_TRUE(test_support::require_tool(tool));
  EXPECT_EQ(test_support::run_tool({"qpdf", "--check", file.string()}).status, 0);
  const std::string listed = test_tools::command_output({"pdffonts", file.string()});
  EXPECT_NE(listed.find("Type 3"), std::string::npos) << listed;
  EXPECT_NE(listed.find("Helvetica"), std::string::npos) << listed;
  const std::string text = test_tools::command_output({"pdftotext", file.string(), "-"});
  EXPECT_NE(text.find("\xee\x82\xa4"), std::string::npos) << text;  // U+E0A4
  EXPECT_NE(text.find("\xee\x89\xa2"), std::string::npos) << text;  // U+E262
}

TEST(PageInk, GoesAfterTheFileWithoutReadingObjectsNoPageUses) {
  // Object 5 is damaged and nothing refers to it: reading it would make the file one that was
  // repaired while read, which is then written whole.
  const auto pdf = test_pdf::build({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>",
      "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
      test_pdf::stream("0 0 m 100 100 l S"),
      "<< /Damaged ) ] >>",
  });
  {
    QPDF q;
    q.setSuppressWarnings(true);
    q.processMemoryFile("in.pdf", reinterpret_cast<const char*>(pdf.data()), pdf.size());
    (void)q.getObjectByID(5, 0).unparseResolved();
    ASSERT_TRUE(q.anyWarnings()) << "the fixture's object 5 must be damaged";
  }
  fl::PageInk ink;
  ink.tints = {{0.1f, 0.1f, 0.4f, 0.2f}};
  ink.glyphs = {{0xE0A4, 0.3f, 0.3f, 0.01f}};
  ink.texts = {{"D7/F\u266F", 0.1f, 0.1f, 0.01f}};
  auto out = inked(pdf, {ink});
  ASSERT_TRUE(out) << out.error();
  ASSERT_GT(out->size(), pdf.size());
  EXPECT_TRUE(std::equal(pdf.begin(), pdf.end(), out->begin())) << "the file's own bytes come first, unchanged";
  Parsed p = parsed(*out);
  Handle fonts = p.pages[0].getKey("/Resources").getKey("/Font");
  EXPECT_TRUE(fonts.getKey("/ZorvBravura").getKey("/CharProcs").getKey("/uniE0A4").isStream());
  EXPECT_EQ(fonts.getKey("/ZorvHelv").getKey("/BaseFont").unparse(), "/Helvetica");
  EXPECT_EQ(p.pages[0].getKey("/Resources").getKey("/ExtGState").getKey("/ZorvTint").getKey("/BM").unparse(),
            "/Multiply");
  Handle contents = p.pages[0].getKey("/Contents");
  ASSERT_EQ(contents.getArrayNItems(), 3);
  EXPECT_EQ(stream_text(contents.getArrayItem(0)), "q\n");
  EXPECT_EQ(stream_text(contents.getArrayItem(1)), "0 0 m 100 100 l S");
  EXPECT_NE(stream_text(contents.getArrayItem(2)).find("/ZorvBravura "), std::string::npos);
  // What the page draws with reads without a warning (a whole-file check would meet object 5).
  for (int i = 0; i < contents.getArrayNItems(); ++i) (void)stream_text(contents.getArrayItem(i));
  (void)stream_text(fonts.getKey("/ZorvBravura").getKey("/ToUnicode"));
  EXPECT_FALSE(p.q->anyWarnings());
  const auto path = written(*out, "after_the_file.pdf");
  EXPECT_TRUE(test_support::run_tool({"pdftoppm", "-r", "20", "-png", path.string(), path.string()}).ok());
  std::filesystem::remove(path);
  std::filesystem::remove(path.string() + "-1.png");
}

TEST(PageInk, InkWithNothingToDrawLeavesThePageAlone) {
  fl::PageInk blank;
  blank.texts = {{"", 0.1f, 0.1f, 0.01f}};
  const auto pdf = test_pdf::one_page("/MediaBox [0 0 612 792]", "0 0 m 1 1 l S");
  auto out = inked(pdf, {blank, fl::PageInk{}});
  ASSERT_TRUE(out) << out.error();
  Parsed p = parsed(*out);
  EXPECT_FALSE(p.pages[0].getKey("/Contents").isArray());
  EXPECT_FALSE(p.pages[0].hasKey("/Resources"));

  fl::PageInk white;
  white.whiteouts = {{0, 0, 0.5f, 0.5f}};
  out = inked(pdf, {white});
  ASSERT_TRUE(out) << out.error();
  p = parsed(*out);
  EXPECT_FALSE(p.pages[0].hasKey("/Resources"));
  EXPECT_EQ(stream_text(p.pages[0].getKey("/Contents").getArrayItem(2)),
            "Q\nq\n1 0 0 1 0 0 cm\n1 g\n1 G\n0.000 396.000 306.000 396.000 re f\n0 g\nQ\n");
  fl::PageInk past;
  past.page_index = 1;
  EXPECT_EQ(inked(pdf, {past}).error(), "No page 2 in a file of 1");
}

TEST(PageInk, ChordNamesShowRunsAndDrawSignsAsGlyphs) {
  fl::PageInk ink;
  ink.texts = {{"C\xe2\x99\xafm7", 0.1f, 0.5f, 0.01f}, {"C7(b9)", 0, 0, 0.01f}};
  const std::string body = fl::ink_body(ink, 1000, 1000, {}, {});
  EXPECT_NE(body.find("BT\n/ZorvHelv 10.000 Tf\n100.000 500.000 Td\n(C) Tj\nET\n"), std::string::npos) << body;
  EXPECT_NE(body.find(*glyph::pdf_path(0xE262, 107.22f, 501.92f, 3.2f) + "\nf\n"), std::string::npos) << body;
  EXPECT_NE(body.find("110.907 500.000 Td\n(m7) Tj"), std::string::npos) << body;
  EXPECT_NE(body.find("(C7\\(b9\\)) Tj"), std::string::npos) << body;
  // A line far thinner than a point is stroked 0.1 wide.
  fl::PageInk thin;
  thin.lines = {{0, 0, 1, 1, 0.00001f}};
  EXPECT_NE(fl::ink_body(thin, 612, 792, {}, {}).find("0.100 w\n"), std::string::npos);
}

// Characters of WinAnsiEncoding above ASCII are shown as their byte and advance by their
// Helvetica width; only characters it lacks become "?".
TEST(PageInk, TextBeyondAsciiKeepsTheCharactersTheEncodingHas) {
  fl::PageInk ink;
  ink.texts = {{"\xc2\xb0\xc3\xb8\xe2\x99\xaf", 0, 0.5f, 0.01f}};  // °ø♯
  const std::string body = fl::ink_body(ink, 1000, 1000, {}, {});
  EXPECT_NE(body.find("(\xb0\xf8) Tj"), std::string::npos) << body;
  // The sharp starts after ° (400) and ø (611) at size 10.
  EXPECT_NE(body.find(*glyph::pdf_path(0xE262, 10.11f, 501.92f, 3.2f)), std::string::npos) << body;
  fl::PageInk other;
  other.texts = {{"\xe2\x84\x96", 0, 0.5f, 0.01f}};  // № is not in the encoding
  EXPECT_NE(fl::ink_body(other, 1000, 1000, {}, {}).find("(?) Tj"), std::string::npos);
  EXPECT_EQ(fl::win_ansi(0x20AC), uint8_t(0x80));
  EXPECT_EQ(fl::win_ansi(0x00E9), uint8_t(0xE9));
  EXPECT_FALSE(fl::win_ansi(0x2116));
}

// The widths table against the NimbusSans metrics (Helvetica's metric twin) as the generator
// reads them now.
TEST(PageInk, HelveticaWidthsAreTheMetricsOfTheStandardFont) {
  const std::string root = TESSALINE_SOURCE_DIR;
  const std::string printed =
      test_tools::command_output({"/usr/bin/python3", root + "/scripts/fixtures/make-helvetica-widths", "--print"});
  std::ifstream f(root + "/score_reader/src/patch_engine/helvetica_widths.inc");
  std::stringstream s;
  s << f.rdbuf();
  EXPECT_EQ(printed, s.str());
  EXPECT_EQ(fl::helvetica_width(' '), 278);
  EXPECT_EQ(fl::helvetica_width('C'), 722);
  EXPECT_EQ(fl::helvetica_width('m'), 833);
  EXPECT_EQ(fl::helvetica_width('5'), 556);
  EXPECT_EQ(fl::helvetica_width(0xB0), 400);
}

// Ink drawn into a file that our earlier export drew into keeps the earlier ink's fonts: the new
// font takes a fresh name.
TEST(PageInk, NamesTakenByEarlierInkAreNotRebound) {
  fl::PageInk first;
  first.glyphs = {{0xE0A4, 0.2f, 0.5f, 0.01f}};
  first.texts = {{"A", 0.1f, 0.1f, 0.01f}};
  first.tints = {{0, 0, 0.1f, 0.1f}};
  auto once = inked(test_pdf::one_page("/MediaBox [0 0 612 792]", ""), {first});
  ASSERT_TRUE(once) << once.error();
  fl::PageInk second;
  second.glyphs = {{0xE262, 0.3f, 0.5f, 0.01f}};
  second.texts = {{"B", 0.1f, 0.2f, 0.01f}};
  second.tints = {{0, 0, 0.2f, 0.2f}};
  auto twice = inked(*once, {second});
  ASSERT_TRUE(twice) << twice.error();
  Parsed p = parsed(*twice);
  Handle res = p.pages[0].getKey("/Resources");
  Handle fonts = res.getKey("/Font");
  EXPECT_EQ(fonts.getKey("/ZorvBravura").getKey("/Encoding").getKey("/Differences").unparse(), "[ 0 /uniE0A4 ]");
  EXPECT_EQ(fonts.getKey("/ZorvBravura1").getKey("/Encoding").getKey("/Differences").unparse(), "[ 0 /uniE262 ]");
  EXPECT_TRUE(fonts.hasKey("/ZorvHelv1"));
  EXPECT_TRUE(res.getKey("/ExtGState").hasKey("/ZorvTint1"));
  Handle contents = p.pages[0].getKey("/Contents");
  // [A', A, the page's own, B, B']: the second drawing wraps the first.
  ASSERT_EQ(contents.getArrayNItems(), 5);
  const std::string newest = stream_text(contents.getArrayItem(4));
  EXPECT_NE(newest.find("/ZorvBravura1 "), std::string::npos) << newest;
  EXPECT_NE(newest.find("/ZorvHelv1 "), std::string::npos) << newest;
  EXPECT_NE(newest.find("/ZorvTint1 gs"), std::string::npos) << newest;
  EXPECT_NE(stream_text(contents.getArrayItem(3)).find("/ZorvBravura "), std::string::npos);
}

TEST(PageInk, ResourcesSharedInheritedAndReferenced) {
  // Two pages share one resource dictionary (object 6) whose fonts are a reference (object 7);
  // the third inherits from the tree.
  auto pdf = test_pdf::build({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 612 792] /Resources << /Font << /T 8 0 R >> "
      ">> >>",
      "<< /Type /Page /Parent 2 0 R /Resources 6 0 R >>",
      "<< /Type /Page /Parent 2 0 R /Resources 6 0 R >>",
      "<< /Type /Page /Parent 2 0 R >>",
      "<< /Font 7 0 R >>",
      "<< /F1 8 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
  });
  fl::PageInk a;
  a.texts = {{"x", 0.1f, 0.1f, 0.01f}};
  fl::PageInk c = a;
  c.page_index = 2;
  auto out = inked(pdf, {a, c});
  ASSERT_TRUE(out) << out.error();
  Parsed p = parsed(*out);
  EXPECT_TRUE(p.pages[1].getKey("/Resources").getKey("/Font").hasKey("/ZorvHelv"));
  EXPECT_TRUE(p.pages[0].getKey("/Resources").getKey("/Font").hasKey("/F1"));
  // The referenced font dictionary stays one object, changed in place.
  Handle shared_fonts = p.pages[0].getKey("/Resources").getKey("/Font");
  EXPECT_TRUE(shared_fonts.isIndirect());
  EXPECT_EQ(shared_fonts.getObjectID(), p.pages[1].getKey("/Resources").getKey("/Font").getObjectID());
  Handle own = p.pages[2].getKey("/Resources").getKey("/Font");
  EXPECT_TRUE(own.hasKey("/ZorvHelv"));
  EXPECT_TRUE(own.hasKey("/T"));
  EXPECT_FALSE(p.q->getRoot().getKey("/Pages").getKey("/Resources").getKey("/Font").hasKey("/ZorvHelv"));
}

TEST(PageInk, ALoopingPageTreeEndsTheWalk) {
  auto pdf = test_pdf::build({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] /Parent 4 0 R >>",
      "<< /Type /Page /Parent 2 0 R >>",
      "<< /Type /Pages /Kids [2 0 R] /Count 1 /Parent 2 0 R >>",
  });
  QPDF q;
  q.processMemoryFile("loop.pdf", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  Handle page = q.getObjectByID(3, 0);
  auto r = fl::add_resource(q, page, "Font", "ZorvHelv", Handle::newInteger(1));
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(page.getKey("/Resources").getKey("/Font").hasKey("/ZorvHelv"));
}

}  // namespace
