/*
 * Follows a blank document from the colour typed in the dialog to the finished PDF bytes, and
 * checks the number and string formatting those bytes rest on. The helpers generate a document and
 * cut single objects out of its text, so the layout can be compared exactly. Other tests hand the
 * same bytes to qpdf, pdftoppm and the client's engine, which must agree on page count, size and
 * colour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/pdf/engine.hpp"
#include "shared/src/pdf_writer/pdf_writer.hpp"
#include "pdf_test_support.hpp"

using namespace client::pdf;
using namespace shared::pdf_writer;

namespace {

std::string as_text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// The text of object `n` from "n 0 obj" to "endobj".
std::string object(const std::string& pdf, uint32_t n) {
  // The leading line break keeps object 1 from matching inside "11 0 obj". The text returned
  // starts after this head and keeps the line break before "endobj"; an object that is not found
  // gives an empty string.
  const std::string head = fmt::format("\n{} 0 obj\n", n);
  auto at = pdf.find(head);
  if (at == std::string::npos) return {};
  auto end = pdf.find("endobj", at);
  return pdf.substr(at + head.size(), end - at - head.size());
}

std::vector<uint8_t> blank(uint32_t n, float w, float h, PageColor c) {
  auto r = generate_blank_pdf(BlankPdfSpec{n, w, h, c});
  // The error's text is recorded first, because std::get then throws on the wrong alternative and
  // ends the test.
  if (auto* e = std::get_if<BlankPdfError>(&r)) ADD_FAILURE() << e->text();
  return std::get<std::vector<uint8_t>>(r);
}

}  // namespace

TEST(PdfBlankColor, HexTextAndCounts) {
  // Pasted colours can carry no-break or ideographic spaces around them.
  for (const char* ok : {"  #f4ecd8 \t", "##F4ECD8", "f4ecd8", "\xC2\xA0#F4ECD8\xE3\x80\x80"}) {
    auto c = parse_hex(ok);
    ASSERT_TRUE(c) << ok;
    // F4 is 15 * 16 + 4 = 244, EC is 236 and D8 is 216.
    EXPECT_EQ(*c, (PageColor{244, 236, 216})) << ok;
  }
  for (const char* bad : {"#F4ECD", "#F4ECD80", "#F4 ECD8", "#GGGGGG", "", "#"}) EXPECT_FALSE(parse_hex(bad)) << bad;
  EXPECT_EQ(to_hex(PageColor{10, 0, 255}), "#0A00FF");
  EXPECT_EQ(to_hex(kDefaultBlankColor), "#1A1613");
  EXPECT_EQ(parse_hex(to_hex(PageColor{1, 2, 3})), (PageColor{1, 2, 3}));
  // Red sits in the lowest byte, so this colour packs to 0x13161A, the reverse of its hex text.
  // Unpacking 0x131619 below therefore gives a red of 0x19.
  EXPECT_EQ((PageColor{26, 22, 19}.packed()), 26u + 256u * 22u + 65536u * 19u);
  EXPECT_EQ(PageColor::from_packed(0x131619), (PageColor{0x19, 0x16, 0x13}));
  // Clamping is separate from generating: generate_blank_pdf answers 0 or 101 pages with an error.
  EXPECT_EQ(clamp_page_count(0), 1u);
  EXPECT_EQ(clamp_page_count(7), 7u);
  EXPECT_EQ(clamp_page_count(101), 100u);
}

TEST(PdfBlank, ErrorsInTheirOrder) {
  struct Case {
    BlankPdfSpec spec;
    const char* text;
  };
  // Ordered comparisons with NaN are false, so a bare test for a side of zero or less would let it
  // through.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {{0, 612, 792, {}}, "Ask for at least one page."},
      {{0, 0, 0, {}}, "Ask for at least one page."},  // the count is tested first
      {{101, 612, 792, {}}, "That is 101 pages; 100 at a time is the most this can add."},
      {{1, 0, 792, {}}, "A page cannot be 0 by 792 points."},
      {{1, 612, -1, {}}, "A page cannot be 612 by -1 points."},
      {{1, nan, 792, {}}, "A page cannot be nan by 792 points."},
      {{1, std::numeric_limits<float>::infinity(), 792, {}}, "A page cannot be inf by 792 points."},
  };
  for (const auto& c : cases) {
    auto r = generate_blank_pdf(c.spec);
    ASSERT_TRUE(std::holds_alternative<BlankPdfError>(r)) << c.text;
    EXPECT_EQ(std::get<BlankPdfError>(r).text(), c.text);
  }
  EXPECT_EQ((BlankPdfError{BlankPdfError::WriteFailed{"disk full"}}.text()),
            "The blank document could not be written: disk full");
}

// Object 1 is the page tree, then each page k takes 2k + 2 for its content and 2k + 3 for itself.
// Three pages fill 2 to 7, leaving 8 for the catalog and 9 for the producer.
TEST(PdfBlank, FixedObjectLayout) {
  const std::string pdf = as_text(blank(3, 612, 792, PageColor{255, 255, 255}));
  EXPECT_EQ(pdf.rfind("%PDF-1.5\n", 0), 0u);
  EXPECT_EQ(object(pdf, 1), "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>\n");
  const std::string content = "1.0000 1.0000 1.0000 rg 0 0 612 792 re f\n";
  for (uint32_t k = 0; k < 3; ++k) {
    // The length counts the content's own line break, 41 bytes here, but not the extra one written
    // before "endstream".
    EXPECT_EQ(object(pdf, 2 * k + 2),
              fmt::format("<< /Length {} >>\nstream\n{}\nendstream\n", content.size(), content));
    EXPECT_EQ(object(pdf, 2 * k + 3),
              fmt::format("<< /Type /Page /Parent 1 0 R /MediaBox [0 0 612.0 792.0] /Resources << >> "
                          "/Contents {} 0 R >>\n",
                          2 * k + 2));
  }
  EXPECT_EQ(object(pdf, 8), "<< /Type /Catalog /Pages 1 0 R >>\n");
  EXPECT_EQ(object(pdf, 9), "<< /Producer (Tessaline) >>\n");
  // The match stops at the bracket because the ID differs from one document to the next.
  EXPECT_NE(pdf.find("/Root 8 0 R /Info 9 0 R /ID ["), std::string::npos);

  const std::string dark = as_text(blank(1, 595.5f, 842, kDefaultBlankColor));
  // Colour parts are divided by 255 and written to four places: 26 / 255 gives 0.1020. The
  // rectangle writes a whole side as 842, the MediaBox as 842.0.
  EXPECT_NE(dark.find("0.1020 0.0863 0.0745 rg 0 0 595.5 842 re f\n"), std::string::npos);
  EXPECT_NE(dark.find("/MediaBox [0 0 595.5 842.0]"), std::string::npos);
}

TEST(PdfBlank, DocumentIdsDiffer) {
  auto a = document_id();
  auto b = document_id();
  EXPECT_NE(a, b);
  // The first eight bytes are the time in nanoseconds, big-endian: close to now.
  uint64_t t = 0;
  for (int i = 0; i < 8; ++i) t = t << 8 | a[i];
  const auto now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The difference is taken signed, since the clock may read either side of the ID's time; the
  // allowance is 60 seconds.
  EXPECT_LT(std::llabs(static_cast<long long>(now) - static_cast<long long>(t)), 60'000'000'000LL);
  const std::string p1 = as_text(blank(1, 612, 792, {})), p2 = as_text(blank(1, 612, 792, {}));
  // Both documents have the same spec, so the ID must account for the difference.
  EXPECT_NE(p1.substr(p1.find("/ID")), p2.substr(p2.find("/ID")));
}

TEST(PdfBlankReference, QpdfAcceptsAndPdftoppmShowsTheColour) {
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  ASSERT_TRUE(test_support::require_tool("pdftoppm"));
  pdf_test::TempDir dir;
  auto path = dir / "blank.pdf";
  pdf_test::write_file(path, blank(100, 595, 842, kDefaultBlankColor));
  auto check = test_support::run_tool({"qpdf", "--check", path.string()});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("No syntax or stream encoding errors"), std::string::npos) << check.out;
  auto pages = test_support::run_tool({"qpdf", "--show-npages", path.string()});
  EXPECT_EQ(pages.out, "100\n");
  // pdftoppm takes this as a prefix and adds the page number and extension itself, hence the
  // search of the folder for the picture.
  auto png = (dir / "page").string();
  ASSERT_EQ(test_support::run_tool({"pdftoppm", "-r", "10", "-f", "100", "-l", "100", path.string(), png}).status, 0);
  std::optional<pdf_test::Raster> r;
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    if (e.path().extension() == ".ppm") r = pdf_test::read_pnm(e.path());
  ASSERT_TRUE(r);
  EXPECT_NEAR(double(r->width), 595 * 10 / 72.0, 1.5);
  EXPECT_NEAR(double(r->height), 842 * 10 / 72.0, 1.5);
  // Offset of the middle pixel, rows first, three bytes a pixel. In a picture of 83 by 117 it is
  // (58 * 83 + 41) * 3 = 14565.
  const std::size_t mid = (std::size_t{r->height / 2} * r->width + r->width / 2) * 3;
  EXPECT_NEAR(r->rgb[mid], 26, 2);
  EXPECT_NEAR(r->rgb[mid + 1], 22, 2);
  EXPECT_NEAR(r->rgb[mid + 2], 19, 2);
}

TEST(PdfBlank, OurEngineReadsTheSizes) {
  auto engine = bind_pdfium();
  ASSERT_TRUE(engine);
  auto doc = (*engine)->open_document(blank(3, 595, 842, {}));
  ASSERT_TRUE(doc) << doc.error();
  ASSERT_EQ((*doc)->page_count(), 3u);
  auto s = (*doc)->page_size(2);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->width, 595);
  EXPECT_EQ(s->height, 842);
}

TEST(PdfWriterNumbers, ShortestFormWithoutExponent) {
  EXPECT_EQ(pdf_number(612), "612");
  EXPECT_EQ(pdf_number(612.5f), "612.5");
  EXPECT_EQ(pdf_number(0.1f), "0.1");
  EXPECT_EQ(pdf_number(1e20f), "100000000000000000000");
  EXPECT_EQ(pdf_number(1e-5f).find('e'), std::string::npos);
  EXPECT_EQ(pdf_number(1e-5f), "0.00001");
  EXPECT_EQ(pdf_number(-2.5e-7f), "-0.00000025");
  // The short form must still read back as the very same float.
  EXPECT_EQ(std::stof(pdf_number(1.234e-6f)), 1.234e-6f);
  // A real keeps its decimal point even when the value is whole.
  EXPECT_EQ(pdf_real(612), "612.0");
  EXPECT_EQ(pdf_real(595.5f), "595.5");
  EXPECT_EQ(pdf_real(1e20f), "100000000000000000000.0");
  const uint8_t raw[] = {'a', '(', ')', '\\', 0, '\n', 0xFF};
  // Brackets and the backslash get a backslash; the zero, line break and 0xFF become three octal
  // digits, so a digit that follows cannot be taken as part of the escape.
  EXPECT_EQ(pdf_literal_string(raw), "(a\\(\\)\\\\\\000\\012\\377)");
}

TEST(PdfWriterNumbers, UnfilledObjectIsAnError) {
  PdfWriter w;
  // This takes number 1 and leaves it unfilled; the next line reserves and fills 2, so finish must
  // name 1.
  w.reserve();
  w.set_object(w.reserve(), "<< >>");
  auto r = w.finish();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "object 1 was never written");
}

TEST(PdfBlankFlow, DialogColourPageSizeTextsAndPath) {
  using client::geometry::PageSize;
  const std::vector<PageSize> a4{{595, 842}, {612, 792}};
  EXPECT_EQ(blank_insert_page_size(a4).width, 595);
  EXPECT_EQ(blank_insert_page_size(a4).height, 842);
  EXPECT_EQ(blank_insert_page_size({}).width, 612);
  const std::vector<PageSize> broken{{0, 842}};
  // One bad side discards the whole size: the height is the default 792, not the page's 842.
  EXPECT_EQ(blank_insert_page_size(broken).height, 792);
  // Three A4 blank pages for an A4 score.
  const auto size = blank_insert_page_size(a4);
  const std::string pdf = as_text(blank(3, size.width, size.height, {}));
  std::size_t boxes = 0;
  // Stepping one past each match lets the search reach the next page's box.
  for (std::size_t at = 0; (at = pdf.find("/MediaBox [0 0 595.0 842.0]", at)) != std::string::npos; ++at) ++boxes;
  EXPECT_EQ(boxes, 3u);

  EXPECT_EQ(added_pages_toast(1), "Added 1 page");
  EXPECT_EQ(added_pages_toast(3), "Added 3 pages");
  EXPECT_EQ(new_blank_score_toast(1), "New blank score \xE2\x80\x94 1 page");
  EXPECT_EQ(new_blank_score_toast(12), "New blank score \xE2\x80\x94 12 pages");
  EXPECT_EQ(new_score_path("/home/u/Blank Score"), "/home/u/Blank Score.pdf");
  EXPECT_EQ(new_score_path("/home/u/Blank Score.pdf"), "/home/u/Blank Score.pdf");
  // A name that already has an extension keeps it, even one other than .pdf.
  EXPECT_EQ(new_score_path("/home/u/etude.v2"), "/home/u/etude.v2");
}
