#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/pdf_builder.hpp"
#include "base/src/file_bytes.hpp"
#include "client/src/geometry/geometry.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/pdf/open_keeping.hpp"
#include "client/src/pdf_search/pdf_search.hpp"
#include "pdf_test_support.hpp"
#include "tests/support/eventually.hpp"

using namespace client::pdf;
using pdf_test::fixture;
using pdf_test::read_file;

namespace {

base::Result<std::unique_ptr<PdfDocument>> open(const std::vector<uint8_t>& bytes) {
  auto engine = bind_pdfium();
  if (!engine) return base::err(engine.error());
  return (*engine)->open_document(bytes);
}

}  // namespace

TEST(PdfEngine, OpensEngravedFixturesWithTheirShownSizes) {
  struct Case {
    const char* file;
    float w, h;
  };
  for (auto c : {Case{"etude.pdf", 612, 792}, Case{"etude-rotated.pdf", 792, 612}, Case{"etude-cropped.pdf", 540, 360},
                 Case{"etude-encrypted.pdf", 612, 792}}) {
    auto doc = open(read_file(fixture(c.file)));
    ASSERT_TRUE(doc) << c.file << ": " << doc.error();
    ASSERT_EQ((*doc)->page_count(), 1u) << c.file;
    auto size = (*doc)->page_size(0);
    ASSERT_TRUE(size);
    EXPECT_NEAR(size->width, c.w, 0.01) << c.file;
    EXPECT_NEAR(size->height, c.h, 0.01) << c.file;
    EXPECT_FALSE((*doc)->page_size(1)) << "a page past the end is an error";
  }
  {
    auto doc = open(read_file(fixture("score-20.pdf")));
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)->page_count(), 20u);
  }
  auto empty = open(read_file(fixture("no-pages.pdf")));
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ((*empty)->page_count(), 0u);
}

// A long document of turned, cropped and plain pages (qpdf concatenates the fixtures): every
// page's size is its source page's, whichever page is asked for first, and after a render.
TEST(PdfEngine, EveryPageOfALongDocumentHasItsOwnSize) {
  pdf_test::TempDir dir;
  const std::vector<std::pair<const char*, PageSize>> parts = {
      {"etude.pdf", {612, 792}}, {"etude-rotated.pdf", {792, 612}}, {"etude-cropped.pdf", {540, 360}}};
  std::vector<std::string> argv = {"qpdf", "--empty", "--pages"};
  std::vector<PageSize> expected;
  for (int round = 0; round < 40; ++round) {
    const auto& [file, size] = parts[static_cast<std::size_t>(round * 7 % 3)];
    argv.push_back(fixture(file).string());
    expected.push_back(size);
  }
  argv.insert(argv.end(), {"--", (dir / "long.pdf").string()});
  ASSERT_TRUE(test_support::run_tool(argv).ok());
  auto doc = open(read_file(dir / "long.pdf"));
  ASSERT_TRUE(doc) << doc.error();
  ASSERT_EQ((*doc)->page_count(), expected.size());
  ASSERT_TRUE((*doc)->render_page(33, 20, 20));
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const std::size_t i = (expected.size() - 1 - k) * 17 % expected.size();  // every page, out of order
    auto size = (*doc)->page_size(i);
    ASSERT_TRUE(size) << i;
    EXPECT_NEAR(size->width, expected[i].width, 0.01) << "page " << i;
    EXPECT_NEAR(size->height, expected[i].height, 0.01) << "page " << i;
  }
  EXPECT_FALSE((*doc)->page_size(expected.size()));
}

// A page far into a long document of a flat page tree is drawn without the engine keeping the
// pages before it parsed, and each page drawn is the page of that number: the same pixels as the
// page drawn from its own file.
TEST(PdfEngine, AFarPageIsDrawnWithoutKeepingThePagesBeforeIt) {
  pdf_test::TempDir dir;
  const std::vector<std::string> parts = {"etude.pdf", "etude-rotated.pdf", "etude-cropped.pdf"};
  constexpr std::size_t kPages = 150;
  std::vector<std::string> argv = {"qpdf", "--empty", "--pages"};
  for (std::size_t p = 0; p < kPages; ++p) argv.push_back(fixture(parts[p * 7 % 3]).string());
  argv.insert(argv.end(), {"--", (dir / "long.pdf").string()});
  ASSERT_TRUE(test_support::run_tool(argv).ok());
  constexpr uint32_t w = 48, h = 48;
  std::vector<std::vector<uint8_t>> alone;
  for (const std::string& part : parts) {
    auto one = open(read_file(fixture(part)));
    ASSERT_TRUE(one) << one.error();
    auto image = (*one)->render_page(0, w, h);
    ASSERT_TRUE(image) << image.error();
    alone.push_back(std::move(image->pixels));
  }
  auto doc = open(read_file(dir / "long.pdf"));
  ASSERT_TRUE(doc) << doc.error();
  ASSERT_EQ((*doc)->page_count(), kPages);
  for (const std::size_t p : {kPages - 1, std::size_t{2}, std::size_t{100}, std::size_t{64}, std::size_t{63},
                              kPages - 2}) {
    auto image = (*doc)->render_page(p, w, h);
    ASSERT_TRUE(image) << image.error();
    EXPECT_TRUE(image->pixels == alone[p * 7 % 3]) << "page " << p;
  }
  auto last = (*doc)->render_page(kPages - 1, w, h);
  ASSERT_TRUE(last) << last.error();
  const std::optional<std::size_t> held = parsed_objects_held(**doc);
  ASSERT_TRUE(held);
  EXPECT_LT(*held, kPages / 3) << "objects held parsed after the last page is drawn";
  auto text = (*doc)->text(kPages - 1);
  EXPECT_TRUE(text) << text.error();
}

// Page sizes follow the page tree however it nests: a node with no /Type that has kids, a box
// inherited from a node, and pages reached through two levels. A tree whose count says fewer pages
// than it holds gives the pages counted, each with its own size.
TEST(PdfEngine, PageSizesFollowANestedPageTree) {
  struct Case {
    const char* what;
    std::vector<std::string> objects;
    std::vector<PageSize> sizes;
  };
  const std::vector<Case> cases = {
      {"nested",
       {"<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 7 0 R] /Count 4 /MediaBox [0 0 300 400] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] >>",
        "<< /Kids [5 0 R 6 0 R] /Parent 2 0 R /Count 2 >>",  // a node without its /Type
        "<< /Type /Page /Parent 4 0 R >>",                    // the root's box, inherited
        "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 500 600] /Rotate 90 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 700 800] >>"},
       {{100, 200}, {300, 400}, {600, 500}, {700, 800}}},
      {"undercounted",
       {"<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 600] >>"},
       {{100, 200}, {300, 400}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = open(test_pdf::build(c.objects));
    ASSERT_TRUE(doc) << doc.error();
    ASSERT_EQ((*doc)->page_count(), c.sizes.size());
    for (std::size_t i = c.sizes.size(); i-- > 0;) {  // last first: no page is found by walking to it
      auto size = (*doc)->page_size(i);
      ASSERT_TRUE(size) << size.error();
      EXPECT_NEAR(size->width, c.sizes[i].width, 0.01) << "page " << i;
      EXPECT_NEAR(size->height, c.sizes[i].height, 0.01) << "page " << i;
    }
  }
}

// A tree of 200,000 page references (1.2 MB, two page objects alternating) is read to its first
// 65,535 pages, each found at once: with the list of pages refused for its length, every page was
// found by walking the tree's 200,000 kids, and the sizes of a document's pages held its loader for
// minutes (and the program's end, which waits for the loader, with it).
TEST(PdfEngine, ATreeOfMorePagesThanAreReadKeepsItsFirstPages) {
  std::string kids;
  for (int i = 0; i < 200'000; ++i) kids += i % 2 ? "4 0 R " : "3 0 R ";
  auto doc = open(test_pdf::build({"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Count 200000 /Kids [" + kids + "] >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>"}));
  ASSERT_TRUE(doc) << doc.error();
  ASSERT_EQ((*doc)->page_count(), 65'535u);
  const auto sizes = (*doc)->page_sizes();
  ASSERT_EQ(sizes.size(), 65'535u);
  for (std::size_t i = sizes.size(); i-- > 0;) {
    ASSERT_TRUE(sizes[i]) << "page " << i;
    const auto size = (*doc)->page_size(i);
    ASSERT_TRUE(size) << "page " << i;
    EXPECT_EQ(size->width, i % 2 ? 300 : 100) << "page " << i;
    EXPECT_EQ(sizes[i]->width, size->width) << "page " << i;
  }
}

TEST(PdfEngine, BadInputIsAnErrorSentence) {
  std::vector<uint8_t> zip = {'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0};
  zip.resize(400, 0);
  auto truncated = read_file(fixture("etude-truncated.pdf"));
  std::vector<uint8_t> half_header = {'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n'};
  for (const auto* bytes : {&zip, &half_header}) {
    auto doc = open(*bytes);
    EXPECT_FALSE(doc);
    if (!doc) {
      EXPECT_FALSE(doc.error().empty());
    }
  }
  auto none = open({});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "The file is empty.");
  auto z = open(zip);
  ASSERT_FALSE(z);
  EXPECT_EQ(z.error(), "The file is not a PDF (it has no PDF header).");
  // A file cut short either fails to open or opens with the pages the repair recovered; it
  // never crashes, and every page it claims can be asked for.
  auto cut = open(truncated);
  if (cut) {
    // Each page asked for is either a picture of the size asked for or an error sentence.
    for (std::size_t i = 0; i < (*cut)->page_count(); ++i) {
      auto page = (*cut)->render_page(i, 10, 10);
      if (page) {
        EXPECT_EQ(page->width, 10u) << i;
        EXPECT_EQ(page->height, 10u) << i;
        EXPECT_EQ(page->pixels.size(), 400u) << i;
      } else {
        EXPECT_FALSE(page.error().empty()) << i;
      }
    }
  } else {
    EXPECT_FALSE(cut.error().empty());
  }
}

// A file whose bytes are not read yet opens from the file itself: the same pages, sizes and
// pixels as from its bytes in memory, and drawing a page reads none of the file into memory.
TEST(PdfEngine, AFileNotYetReadOpensAndDrawsFromTheFile) {
  for (const char* name : {"etude.pdf", "etude-rotated.pdf", "etude-cropped.pdf", "etude-encrypted.pdf",
                           "drawn-kinds.pdf", "score-20.pdf"}) {
    SCOPED_TRACE(name);
    const auto late = base::SharedBytes::of_file(base::LateFileBytes::open(fixture(name)));
    ASSERT_TRUE(late.late_file());
    auto engine = bind_pdfium();
    ASSERT_TRUE(engine) << engine.error();
    auto from_file = open_document_keeping(**engine, late);
    ASSERT_TRUE(from_file) << from_file.error();
    auto in_memory = (*engine)->open_document(read_file(fixture(name)));
    ASSERT_TRUE(in_memory) << in_memory.error();
    ASSERT_EQ((*from_file)->page_count(), (*in_memory)->page_count());
    const std::size_t last = (*from_file)->page_count() - 1;
    for (const std::size_t page : {std::size_t(0), last}) {
      auto size = (*from_file)->lone_page_size(page);
      auto expected = (*in_memory)->lone_page_size(page);
      ASSERT_TRUE(size && expected);
      EXPECT_EQ(*size, *expected) << "page " << page;
      auto drawn = (*from_file)->render_page(page, 306, 396);
      auto reference = (*in_memory)->render_page(page, 306, 396);
      ASSERT_TRUE(drawn && reference) << "page " << page;
      EXPECT_TRUE(drawn->pixels == reference->pixels) << "page " << page;
    }
    EXPECT_FALSE(late.ready()) << "the pages were drawn from the file";
    // Every page's size at once reads the file's own text: the bytes come in, and agree.
    EXPECT_EQ((*from_file)->page_sizes(), (*in_memory)->page_sizes());
  }
}

// Read from the file, what is not a PDF is refused with the same sentences as from memory.
TEST(PdfEngine, AFileNotYetReadIsRefusedAsItsBytesWouldBe) {
  pdf_test::TempDir dir;
  const auto late = [&](const std::string& file, const std::vector<uint8_t>& bytes) {
    const auto path = dir / file;
    pdf_test::write_file(path, bytes);
    return base::SharedBytes::of_file(base::LateFileBytes::open(path));
  };
  std::vector<uint8_t> zip = {'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0};
  zip.resize(400, 0);
  auto engine = bind_pdfium();
  ASSERT_TRUE(engine) << engine.error();
  auto none = open_document_keeping(**engine, late("empty.pdf", {}));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "The file is empty.");
  auto z = open_document_keeping(**engine, late("zip.pdf", zip));
  ASSERT_FALSE(z);
  EXPECT_EQ(z.error(), "The file is not a PDF (it has no PDF header).");
  engine->reset();
  EXPECT_EQ(check_opens_document(late("no-pages.pdf", read_file(fixture("no-pages.pdf")))).error(), kDamagedPdf);
  EXPECT_TRUE(check_opens_document(late("etude.pdf", read_file(fixture("etude.pdf")))));
}

TEST(PdfEngine, OneInstanceAtATimeAcrossThreads) {
  auto first = bind_pdfium();
  ASSERT_TRUE(first);
  EXPECT_TRUE(engine_lock_held());
  // The lock is not re-entrant: a second bind on the same thread fails instead of deadlocking.
  auto again = bind_pdfium();
  ASSERT_FALSE(again);

  std::atomic<bool> bound{false};
  std::thread other([&] {
    auto e = bind_pdfium();
    bound = e.has_value();
  });
  // The other thread is seen waiting for the lock, and it stays unbound while the first job holds it.
  EXPECT_TRUE(test_support::eventually([] { return engine_lock_waiters() == 1; }));
  EXPECT_FALSE(bound.load()) << "a second job must wait for the first to release the engine";
  // A document keeps the instance (and the lock) alive after the engine object is gone: this
  // thread is still its holder, and the other thread still waits.
  auto doc = (*first)->open_document(read_file(fixture("etude.pdf")));
  ASSERT_TRUE(doc);
  first = base::err("released");
  auto still = bind_pdfium();
  EXPECT_FALSE(still) << "the document must keep this thread's instance, and the lock, alive";
  if (!still) {
    EXPECT_EQ(still.error(), again.error());
  }
  EXPECT_EQ(engine_lock_waiters(), 1u);
  EXPECT_FALSE(bound.load());
  EXPECT_TRUE((*doc)->page_size(0));
  doc = base::err("closed");
  other.join();
  EXPECT_TRUE(bound.load());
  EXPECT_FALSE(engine_lock_held());
}

// A bind that fails reaches the user behind the prefix of the job that asked for it: opening a
// score is a load, the search has its own.
TEST(PdfEngine, EachCallerWordsAFailedBindWithItsOwnPrefix) {
  auto held = bind_pdfium();
  ASSERT_TRUE(held);
  auto refused = bind_pdfium();  // this thread holds an instance: every bind on it fails
  ASSERT_FALSE(refused);
  const auto pdf = read_file(fixture("etude.pdf"));
  struct Case {
    const char* job;
    base::Result<void> result;
    std::string prefix;
  };
  auto searched = client::pdf_search::perform_search(pdf, "score");
  auto opened = check_opens_document(base::SharedBytes(std::vector<uint8_t>(pdf)));
  const Case cases[] = {
      {"opening a score", opened ? base::Result<void>() : base::err(opened.error()), "Pdfium Error: "},
      {"the search", searched ? base::Result<void>() : base::err(searched.error()), "Failed to bind to pdfium: "},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.result) << c.job;
    EXPECT_EQ(c.result.error(), c.prefix + refused.error()) << c.job;
  }
}

TEST(PdfEngine, SkipSwitchAcceptsOnlyValidText) {
  EXPECT_FALSE(skip_pdfium_value(nullptr));
  EXPECT_TRUE(skip_pdfium_value(""));
  EXPECT_TRUE(skip_pdfium_value("1"));
  EXPECT_TRUE(skip_pdfium_value("ja \xC3\xA4"));    // UTF-8 ä
  EXPECT_FALSE(skip_pdfium_value("\xFF"));          // not UTF-8
  EXPECT_FALSE(skip_pdfium_value("\xC3"));          // cut short
  EXPECT_FALSE(skip_pdfium_value("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(skip_pdfium_value("\xC0\xAF"));      // overlong
}

TEST(PdfEngine, ADocumentClosedOnAnotherThreadReleasesTheBinder) {
  auto engine = bind_pdfium();
  ASSERT_TRUE(engine);
  auto doc = (*engine)->open_document(read_file(fixture("etude.pdf")));
  ASSERT_TRUE(doc);
  engine = base::err("dropped");
  // The document goes to a worker, which closes it there.
  std::unique_ptr<PdfDocument> moved = std::move(*doc);
  std::thread([d = std::move(moved)]() mutable { d.reset(); }).join();
  EXPECT_FALSE(engine_lock_held());
  auto again = bind_pdfium();  // this thread may bind again
  EXPECT_TRUE(again) << (again ? "" : again.error());
}

TEST(PdfEngine, APdfThatNeedsAPasswordIsRefused) {
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  pdf_test::TempDir dir;
  auto out = (dir / "locked.pdf").string();
  ASSERT_EQ(
      test_support::run_tool({"qpdf", "--encrypt", "secret", "owner", "256", "--", fixture("etude.pdf").string(), out})
          .status,
      0);
  auto doc = open(read_file(out));
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error(), "The PDF is protected by a password.");
}

// Forms nested within forms, each drawn several times: a page whose drawing would take minutes.
// The render gives up with a sentence within two seconds (or finishes, should the engine ever
// learn to draw it fast).
TEST(PdfEngineBounds, AHostilePageGivesUpInTime) {
  auto doc = open(
      read_file(std::filesystem::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/fixtures/hostile-deep-forms.pdf"));
  ASSERT_TRUE(doc) << doc.error();
  const auto start = std::chrono::steady_clock::now();
  auto r = (*doc)->render_page(0, 612, 792);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 2.0);
  if (!r) {
    EXPECT_EQ(r.error(), kRenderTooLong);
  }
}

// Reading the same page's text, for a copy or a search, gives up on the same bounds: it held the
// engine, and so every other PDF job, for minutes.
TEST(PdfEngineBounds, AHostilePagesTextGivesUpInTime) {
  auto doc = open(
      read_file(std::filesystem::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/fixtures/hostile-deep-forms.pdf"));
  ASSERT_TRUE(doc) << doc.error();
  const std::pair<const char*, std::function<std::optional<std::string>()>> reads[] = {
      {"text", [&]() -> std::optional<std::string> {
         auto r = (*doc)->text(0);
         return r ? std::nullopt : std::optional<std::string>(r.error());
       }},
      {"search", [&]() -> std::optional<std::string> {
         auto r = (*doc)->find_text(0, "e");
         return r ? std::nullopt : std::optional<std::string>(r.error());
       }},
  };
  for (const auto& [what, read] : reads) {
    const auto start = std::chrono::steady_clock::now();
    const auto error = read();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0) << what;
    if (error) {
      EXPECT_EQ(*error, kTextTooLong) << what;
    }
  }
  // An ordinary page's text is read whole, after the hostile one.
  doc->reset();
  auto etude = open(read_file(fixture("etude.pdf")));
  ASSERT_TRUE(etude) << etude.error();
  auto text = (*etude)->text(0);
  ASSERT_TRUE(text) << text.error();
  EXPECT_FALSE(text->empty());
}

// A render whose page nobody wants any more (the document closed, the zoom changed) stops soon
// after it is told, with its own sentence; a render told nothing draws the page.
TEST(PdfEngineBounds, ARenderNoLongerWantedStops) {
  auto hostile = open(
      read_file(std::filesystem::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/fixtures/hostile-deep-forms.pdf"));
  ASSERT_TRUE(hostile) << hostile.error();
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    closed = true;
  });
  std::vector<uint8_t> buffer;
  buffer.reserve(std::size_t{612} * 792 * 4);
  const uint8_t* memory = buffer.data();
  auto r = (*hostile)->render_page(0, 612, 792, buffer, [&] { return closed.load(); });
  closer.join();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), kRenderStopped);
  // The memory it was given is the caller's again, for a later page.
  EXPECT_EQ(buffer.data(), memory);
  EXPECT_GE(buffer.capacity(), std::size_t{612} * 792 * 4);
  hostile->reset();

  auto doc = open(read_file(fixture("etude.pdf")));
  ASSERT_TRUE(doc) << doc.error();
  auto page = (*doc)->render_page(0, 153, 198, buffer, [] { return false; });
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ(page->pixels.size(), 153u * 198u * 4u);
}

// A page drawn as opaque RGB and as RGBA gives the same colours, the RGBA one opaque everywhere,
// on pages of ink, colour fills, shadings, images and a transparency group, at widths that are not
// a multiple of four.
TEST(PdfEngine, RgbAndRgbaPagesAgree) {
  for (const char* name : {"etude.pdf", "drawn-kinds.pdf", "transparency-group.pdf"}) {
    auto doc = open(read_file(fixture(name)));
    ASSERT_TRUE(doc) << doc.error();
    for (std::size_t p = 0; p < (*doc)->page_count(); ++p) {
      for (const uint32_t w : {153u, 306u, 611u}) {
        const uint32_t h = w * 792 / 612;
        std::vector<uint8_t> none;
        auto rgba = (*doc)->render_page(p, w, h);
        auto rgb = (*doc)->render_page_rgb(p, w, h, none, {});
        ASSERT_TRUE(rgba && rgb) << name;
        ASSERT_EQ(rgb->channels, 3u);
        ASSERT_EQ(rgba->channels, 4u);
        ASSERT_EQ(rgb->pixels.size(), std::size_t{w} * h * 3);
        ASSERT_EQ(rgba->pixels.size(), std::size_t{w} * h * 4);
        std::size_t differ = 0, transparent = 0;
        for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
          for (int c = 0; c < 3; ++c) differ += rgb->pixels[i * 3 + c] != rgba->pixels[i * 4 + c];
          transparent += rgba->pixels[i * 4 + 3] != 255;
        }
        EXPECT_EQ(differ, 0u) << name << " page " << p << " at " << w;
        EXPECT_EQ(transparent, 0u) << name << " page " << p << " at " << w;
      }
    }
  }
}

// A page drawn into memory an earlier page left dark is drawn exactly as into fresh memory, in RGB
// and RGBA, whether the memory held more bytes than the page needs, as many, or fewer within its
// room; at a small size and at one of tens of megabytes (which the fill paints past the caches), at
// widths whose rows are not a multiple of sixteen bytes.
TEST(PdfEngine, APageDrawnOverAnEarlierPageIsDrawnAsOnFreshMemory) {
  auto doc = open(read_file(fixture("drawn-kinds.pdf")));
  ASSERT_TRUE(doc) << doc.error();
  for (const uint32_t w : {153u, 2447u}) {
    const uint32_t h = w * 792 / 612;
    for (const bool rgb : {true, false}) {
      auto draw = [&](std::vector<uint8_t>& buffer) {
        return rgb ? (*doc)->render_page_rgb(0, w, h, buffer, {}) : (*doc)->render_page(0, w, h, buffer, {});
      };
      std::vector<uint8_t> none;
      auto fresh = draw(none);
      ASSERT_TRUE(fresh) << fresh.error();
      const std::size_t bytes = fresh->pixels.size();
      for (const std::size_t held : {bytes + 4099, bytes, bytes / 3}) {
        std::vector<uint8_t> dark;
        dark.reserve(bytes + 4099);
        dark.assign(held, 0);
        const uint8_t* memory = dark.data();
        auto again = draw(dark);
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(again->pixels.data(), memory) << "drawn into the memory it was given";
        EXPECT_TRUE(again->pixels == fresh->pixels)
            << (rgb ? "RGB" : "RGBA") << " at width " << w << " over " << held << " bytes of " << bytes;
      }
    }
  }
}

// Quick renders, each over before the watch looks at it, leave the watch working: a render after
// them that is no longer wanted, or one told so while no quick render came between, still stops.
TEST(PdfEngineBounds, QuickRendersLeaveTheWatchOn) {
  const auto quick = read_file(fixture("etude.pdf"));
  const auto slow =
      read_file(std::filesystem::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/fixtures/hostile-deep-forms.pdf");
  for (int round = 0; round < 2; ++round) {
    {
      auto doc = open(quick);
      ASSERT_TRUE(doc) << doc.error();
      for (int i = 0; i < 20; ++i) ASSERT_TRUE((*doc)->render_page(0, 31, 40)) << "round " << round;
    }
    auto doc = open(slow);
    ASSERT_TRUE(doc) << doc.error();
    std::vector<uint8_t> buffer;
    const auto start = std::chrono::steady_clock::now();
    auto r = (*doc)->render_page(0, 612, 792, buffer, [&] {
      return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(50);
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_FALSE(r) << "round " << round;
    EXPECT_EQ(r.error(), kRenderStopped) << "round " << round;
    EXPECT_LT(seconds, 1.0) << "round " << round;
  }
}

// The content box of a page drawn as the opaque RGB the loader draws is the box of the same page
// drawn as RGBA, on the fixtures (one of them drawing, a page each, a tiled pattern, a shading, an
// image, an image mask, a mitred stroke, stroked text, a dashed hairline and an annotation) and on
// the engraved pages of the reader's corpus.
TEST(PdfEngineBounds, RgbAndRgbaPagesGiveOneContentBox) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const char* dir : {"client/tests/fixtures/pdf", "score_reader/tests/corpus", "score_reader/tests/fixtures"})
    for (const auto& e : fs::recursive_directory_iterator(fs::path(TESSALINE_SOURCE_DIR) / dir))
      if (e.path().extension() == ".pdf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::size_t pages = 0, boxed = 0;
  for (const auto& file : files) {
    auto doc = open(read_file(file));
    if (!doc) continue;  // the truncated and encrypted fixtures
    for (std::size_t page = 0; page < std::min<std::size_t>(8, (*doc)->page_count()); ++page) {
      SCOPED_TRACE(file.filename().string() + " page " + std::to_string(page));
      auto size = (*doc)->page_size(page);
      ASSERT_TRUE(size);
      const auto w = static_cast<uint32_t>(size->width * 1.5f), h = static_cast<uint32_t>(size->height * 1.5f);
      std::vector<uint8_t> buffer;
      auto rgba = (*doc)->render_page(page, w, h);
      auto rgb = (*doc)->render_page_rgb(page, w, h, buffer, {});
      if (!rgba || !rgb) continue;  // the hostile fixtures, given up
      ASSERT_EQ(rgb->channels, 3);
      const auto a = client::geometry::detect_content_bounds_rgba(rgba->pixels, w, h);
      const auto b = client::geometry::detect_content_bounds_pixels(rgb->pixels, w, h, 3);
      ASSERT_EQ(a.has_value(), b.has_value());
      if (a) {
        EXPECT_EQ(a->left, b->left);
        EXPECT_EQ(a->top, b->top);
        EXPECT_EQ(a->right, b->right);
        EXPECT_EQ(a->bottom, b->bottom);
        ++boxed;
      }
      ++pages;
    }
  }
  EXPECT_GT(pages, 60u);
  EXPECT_GT(boxed, pages / 2) << "most pages have printed content";
}

// The pages drawn let go of what the engine parsed for them: a document whose pages are drawn one
// after another and then again, back to the first, draws every page as a document opened for that
// page alone does, its link annotations and shared fonts read anew.
TEST(PdfEngine, PagesDrawnAgainAfterOthersAreDrawnAsAtFirst) {
  const auto bytes = read_file(fixture("score-20.pdf"));
  auto doc = open(bytes);
  ASSERT_TRUE(doc) << doc.error();
  const std::size_t pages = (*doc)->page_count();
  ASSERT_GE(pages, 3u);
  constexpr uint32_t w = 306, h = 396;
  std::vector<std::vector<uint8_t>> first(pages);
  for (std::size_t p = 0; p < pages; ++p) {
    auto image = (*doc)->render_page(p, w, h);
    ASSERT_TRUE(image) << image.error();
    first[p] = std::move(image->pixels);
  }
  for (std::size_t p = pages; p-- > 0;) {
    auto again = (*doc)->render_page(p, w, h);
    ASSERT_TRUE(again) << again.error();
    EXPECT_TRUE(again->pixels == first[p]) << "page " << p << " drawn again";
  }
  doc = base::err(std::string("closed"));  // one document of the engine at a time on a thread
  for (const std::size_t p : {std::size_t{0}, pages / 2, pages - 1}) {
    auto alone = open(bytes);
    ASSERT_TRUE(alone) << alone.error();
    auto image = (*alone)->render_page(p, w, h);
    ASSERT_TRUE(image) << image.error();
    EXPECT_TRUE(image->pixels == first[p]) << "page " << p << " of a document opened for it alone";
  }
}
