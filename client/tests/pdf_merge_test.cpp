/*
 * Runs the client's PDF merging, blank-page insertion and backed-up file writing on small
 * documents generated in memory. Results are judged from outside: qpdf builds a reference for each
 * merge, pdftoppm renders pages for comparison, and pdfinfo reports page sizes. Tests that need
 * files put them in their own temporary folder, and the helpers below produce the input bytes and
 * score how far two renders differ.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/pdf/page_merge.hpp"
#include "pdf_test_support.hpp"

using namespace client::pdf;
using test_support::require_tool;
using test_support::run_tool;

namespace {

// ADD_FAILURE only records the error and goes on. The std::get after it then throws
// std::bad_variant_access, so a failed generation never hands bytes to the caller.
std::vector<uint8_t> pages_of(uint32_t n, float w, float h, PageColor c) {
  auto r = generate_blank_pdf(BlankPdfSpec{n, w, h, c});
  if (auto* e = std::get_if<BlankPdfError>(&r)) ADD_FAILURE() << e->text();
  return std::get<std::vector<uint8_t>>(r);
}

// Mean absolute difference of two renders in 0..1; 1 when their sizes differ.
double difference(const pdf_test::Raster& a, const pdf_test::Raster& b) {
  // This must come before the loop, which indexes b.rgb by the length of a.rgb.
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) return 1;
  double sum = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int{a.rgb[i]} - int{b.rgb[i]});
  // Two samples that differ by 255 and 0 give 255 / 255 / 2 = 0.5. Without samples the division
  // would be 0/0, a NaN that fails any less-than check.
  return a.rgb.empty() ? 0 : sum / 255.0 / static_cast<double>(a.rgb.size());
}

}  // namespace

TEST(PageMerge, ErrorsAndBackupNames) {
  EXPECT_EQ(backup_path("/s/Score.pdf"), "/s/Score.bak.pdf");
  EXPECT_EQ(backup_path("/s/a.b.pdf"), "/s/a.b.bak.pdf");
  // Both documents are empty too, yet the message is about the selection, so that is the complaint
  // the caller gets.
  auto none = merge_pdf({}, {}, {}, false);
  ASSERT_TRUE(std::holds_alternative<MergeError>(none));
  EXPECT_EQ(std::get<MergeError>(none).text(), "No pages selected");
  const std::vector<uint8_t> junk{'x'};
  const std::vector<uint32_t> one{0};
  auto bad = merge_pdf(junk, junk, one, false);
  ASSERT_TRUE(std::holds_alternative<MergeError>(bad));
  // rfind from position 0 can match only at the start, which makes this a prefix test; the rest of
  // the message is left open.
  EXPECT_EQ(std::get<MergeError>(bad).text().rfind("PDF error: ", 0), 0u);
  // Page numbers count from 0 and refer to the second document, so with two pages only 0 and 1
  // exist.
  const std::vector<uint32_t> beyond{7};
  auto far = merge_pdf(pages_of(1, 612, 792, {}), pages_of(2, 612, 792, {}), beyond, false);
  EXPECT_TRUE(std::holds_alternative<MergeError>(far));
}

// Zero-based pages become one-based numbers with order and repeats kept, and runs are not folded:
// 0 to 11 are listed one by one. 4294967294 is the largest page whose number still fits 32 bits.
TEST(PageMerge, PagesGoToTheEngineAsItsRangeText) {
  struct Case {
    std::vector<uint32_t> pages;
    const char* range;
  };
  const Case cases[] = {
      {{}, ""},
      {{0}, "1"},
      {{0, 2, 3}, "1,3,4"},
      {{2, 0, 0}, "3,1,1"},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "1,2,3,4,5,6,7,8,9,10,11,12"},
      {{4294967294u}, "4294967295"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_pdfium_range(c.pages), c.range);
}

TEST(PageMerge, MatchesQpdfPageSelection) {
  ASSERT_TRUE(require_tool("qpdf"));
  ASSERT_TRUE(require_tool("pdftoppm"));
  pdf_test::TempDir dir;
  // The score: five A4 pages, dark. The source: three small light pages of another size.
  const auto score = pages_of(5, 595, 842, PageColor{26, 22, 19});
  // The sizes differ so that a page from the wrong document renders to another raster size, which
  // difference() scores as 1.
  const auto source = pages_of(3, 300, 400, PageColor{244, 236, 216});
  pdf_test::write_file(dir / "score.pdf", score);
  pdf_test::write_file(dir / "source.pdf", source);
  struct Case {
    std::vector<uint32_t> pages;
    bool bottom;
    std::vector<std::string> qpdf_pages;
    int count;
  };
  // With bottom false the selected pages precede the score, with true they follow it. The count is
  // the selection plus the score's five pages: {2, 0, 0} gives 3 + 5 = 8.
  const Case cases[] = {
      {{0, 1}, false, {"source.pdf", "1-2", "score.pdf", "1-5"}, 7},
      {{2}, true, {"score.pdf", "1-5", "source.pdf", "3"}, 6},
      {{2, 0, 0}, false, {"source.pdf", "3,1,1", "score.pdf", "1-5"}, 8},
  };
  for (const auto& c : cases) {
    auto merged = merge_pdf(score, source, c.pages, c.bottom);
    ASSERT_TRUE(std::holds_alternative<std::vector<uint8_t>>(merged)) << std::get<MergeError>(merged).text();
    pdf_test::write_file(dir / "ours.pdf", std::get<std::vector<uint8_t>>(merged));
    EXPECT_TRUE(run_tool({"qpdf", "--check", (dir / "ours.pdf").string()}).ok());
    EXPECT_EQ(run_tool({"qpdf", "--show-npages", (dir / "ours.pdf").string()}).out, std::to_string(c.count) + "\n");
    std::vector<std::string> argv{"qpdf", "--empty", "--pages"};
    // File names get the temporary folder in front; page ranges such as "3,1,1" pass unchanged.
    for (const auto& a : c.qpdf_pages)
      argv.push_back(a.find(".pdf") != std::string::npos ? (dir.path / a).string() : a);
    // Ends qpdf's --pages list, so the next argument is read as the output file.
    argv.push_back("--");
    argv.push_back((dir / "ref.pdf").string());
    ASSERT_TRUE(run_tool(argv).ok());
    for (int p = 1; p <= c.count; ++p) {
      for (const char* name : {"ours", "ref"}) {
        // With -singlefile the output name carries no page number, so each page overwrites
        // ours.ppm and ref.ppm and must be compared before the next is rendered.
        ASSERT_TRUE(run_tool({"pdftoppm", "-r", "20", "-f", std::to_string(p), "-l", std::to_string(p), "-singlefile",
                              (dir / (std::string(name) + ".pdf")).string(), (dir / name).string()})
                        .ok());
      }
      auto ours = pdf_test::read_pnm(dir / "ours.ppm"), ref = pdf_test::read_pnm(dir / "ref.ppm");
      ASSERT_TRUE(ours && ref);
      EXPECT_LT(difference(*ours, *ref), 0.01) << "page " << p;
    }
  }
}

TEST(PageMerge, SplicedFileKeepsTheFirstBackup) {
  pdf_test::TempDir dir;
  const auto score = dir / "Score.pdf";
  pdf_test::write_file(score, {'o', 'n', 'e'});
  std::string backup_failure;
  ASSERT_TRUE(write_spliced_file(score, std::vector<uint8_t>{'t', 'w', 'o'}, &backup_failure));
  EXPECT_EQ(backup_failure, "");
  // The second write finds a backup already there and leaves it, so Score.bak.pdf still holds
  // "one" and not "two".
  ASSERT_TRUE(write_spliced_file(score, std::vector<uint8_t>{'t', 'h', 'r', 'e', 'e'}));
  EXPECT_EQ(pdf_test::read_file(score), (std::vector<uint8_t>{'t', 'h', 'r', 'e', 'e'}));
  EXPECT_EQ(pdf_test::read_file(dir / "Score.bak.pdf"), (std::vector<uint8_t>{'o', 'n', 'e'}));
  // A folder that cannot be written: the write fails and nothing else changes.
  EXPECT_FALSE(write_spliced_file(dir / "missing" / "X.pdf", std::vector<uint8_t>{'x'}));
}

TEST(PageMerge, BlankPagesTakeTheFirstPageSize) {
  ASSERT_TRUE(require_tool("pdfinfo"));
  pdf_test::TempDir dir;
  const auto score = pages_of(2, 595, 842, PageColor{255, 255, 255});
  const client::geometry::PageSize a4[] = {{595, 842}, {595, 842}};
  auto top = insert_blank_pages(score, a4, 3, PageColor{244, 236, 216}, false);
  ASSERT_TRUE(top) << top.error();
  pdf_test::write_file(dir / "top.pdf", *top);
  auto info = run_tool({"pdfinfo", "-f", "1", "-l", "5", (dir / "top.pdf").string()});
  EXPECT_NE(info.out.find("Pages:           5"), std::string::npos) << info.out;
  std::size_t a4_pages = 0;
  // pdfinfo prints one size line per page when given a page range, so the matches count the pages:
  // 3 new + 2 old = 5.
  for (std::size_t at = info.out.find("size:  595 x 842 pts"); at != std::string::npos;
       at = info.out.find("size:  595 x 842 pts", at + 1))
    ++a4_pages;
  EXPECT_EQ(a4_pages, 5u) << info.out;
  // The new pages come first and carry the colour.
  ASSERT_TRUE(run_tool({"pdftoppm", "-r", "10", "-f", "1", "-l", "1", "-singlefile", (dir / "top.pdf").string(),
                        (dir / "first").string()})
                  .ok());
  auto first = pdf_test::read_pnm(dir / "first.ppm");
  ASSERT_TRUE(first);
  EXPECT_NEAR(first->rgb[0], 244, 2);
  EXPECT_NEAR(first->rgb[2], 216, 2);
  // Sizes unknown: US Letter. A count of 0 is refused with the generator's sentence.
  auto letter = insert_blank_pages(score, {}, 1, PageColor{}, true);
  ASSERT_TRUE(letter);
  // Here the blank page goes to the bottom, after the score's two pages, so it is page 3.
  pdf_test::write_file(dir / "letter.pdf", *letter);
  EXPECT_NE(run_tool({"pdfinfo", "-f", "3", "-l", "3", (dir / "letter.pdf").string()}).out.find("612 x 792 pts"),
            std::string::npos);
  auto none = insert_blank_pages(score, a4, 0, PageColor{}, true);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "Ask for at least one page.");
}
