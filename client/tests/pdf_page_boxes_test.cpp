// The page sizes read straight from the file's page tree, against MuPDF's own bounds of each
// loaded page: equal on every fixture, on documents of odd boxes, and on broken page trees,
// where the light reader gives up and the engine's reading stands.
#include <gtest/gtest.h>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tests/support/pdf_builder.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/pdf/page_boxes.hpp"
#include "pdf_test_support.hpp"

using namespace client::pdf;
using pdf_test::fixture;
using pdf_test::read_file;

namespace {

bool bound(fz_context* ctx, pdf_document* doc, int number, fz_rect* out) {
  pdf_page* volatile page = nullptr;
  volatile int ok = 0;
  fz_try(ctx) {
    page = pdf_load_page(ctx, doc, number);
    *out = pdf_bound_page(ctx, page);
    ok = 1;
  }
  fz_always(ctx) { fz_drop_page(ctx, reinterpret_cast<fz_page*>(page)); }
  fz_catch(ctx) { ok = 0; }
  return ok;
}

// MuPDF's bounds of every page, each page loaded as for drawing; empty where it cannot load it.
std::vector<std::optional<PageSize>> mupdf_bounds(const std::vector<uint8_t>& bytes) {
  std::vector<std::optional<PageSize>> out;
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  fz_set_warning_callback(
      ctx, [](void*, const char*) {}, nullptr);
  fz_set_error_callback(
      ctx, [](void*, const char*) {}, nullptr);
  fz_stream* volatile stm = nullptr;
  pdf_document* volatile doc = nullptr;
  volatile int pages = 0;
  fz_try(ctx) {
    stm = fz_open_memory(ctx, bytes.data(), bytes.size());
    doc = pdf_open_document_with_stream(ctx, stm);
    if (pdf_needs_password(ctx, doc)) pdf_authenticate_password(ctx, doc, "");
    pages = pdf_count_pages(ctx, doc);
  }
  fz_catch(ctx) { pages = -1; }
  for (int i = 0; i < pages; ++i) {
    fz_rect b = fz_empty_rect;
    const bool ok = bound(ctx, doc, i, &b);
    out.push_back(ok ? std::optional<PageSize>(PageSize{b.x1 - b.x0, b.y1 - b.y0}) : std::nullopt);
  }
  pdf_drop_document(ctx, doc);
  fz_drop_stream(ctx, stm);
  fz_drop_context(ctx);
  return out;
}

struct Read {
  std::vector<std::optional<PageSize>> sizes;
  std::uint64_t light = 0;  // how many of them the light reader gave
};

Read ours(const std::vector<uint8_t>& bytes) {
  auto engine = bind_pdfium();
  EXPECT_TRUE(engine);
  if (!engine) return {};
  auto doc = (*engine)->open_document(bytes);
  EXPECT_TRUE(doc) << doc.error();
  if (!doc) return {};
  const auto before = page_sizes_read_lightly();
  Read r;
  r.sizes = (*doc)->page_sizes();
  r.light = page_sizes_read_lightly() - before;
  return r;
}

// Bit for bit: the frame lays pages out by these numbers.
void expect_same(const std::vector<std::optional<PageSize>>& got, const std::vector<std::optional<PageSize>>& want,
                 const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].has_value(), want[i].has_value()) << what << " page " << i;
    if (!got[i]) continue;
    EXPECT_EQ(got[i]->width, want[i]->width) << what << " page " << i;
    EXPECT_EQ(got[i]->height, want[i]->height) << what << " page " << i;
  }
}

// One tree node over pages 3.. with the given entries each, and `root_entries` on the node.
std::vector<uint8_t> flat_pdf(const std::string& root_entries, const std::vector<std::string>& pages) {
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) kids += fmt::format("{} 0 R ", i + 3);
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      fmt::format("<< /Type /Pages /Kids [ {}] /Count {} {} >>", kids, pages.size(), root_entries)};
  for (const auto& p : pages) objects.push_back("<< /Type /Page /Parent 2 0 R " + p + " >>");
  return test_pdf::build(objects);
}

}  // namespace

// Every committed fixture MuPDF opens, and long documents made of them (as qpdf concatenates
// them, and again with every object moved into object streams).
TEST(PdfPageBoxes, EveryFixtureHasMuPdfsOwnSizes) {
  pdf_test::TempDir dir;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> docs;
  for (const auto& entry : std::filesystem::directory_iterator(fixture(""))) {
    if (entry.path().extension() != ".pdf") continue;
    docs.emplace_back(entry.path().filename().string(), read_file(entry.path()));
  }
  std::vector<std::string> argv = {"qpdf", "--empty", "--pages"};
  for (const char* f : {"etude.pdf", "etude-rotated.pdf", "etude-cropped.pdf", "wrap.pdf", "score-20.pdf"})
    argv.insert(argv.end(), {fixture(f).string(), "1-z"});
  argv.insert(argv.end(), {"--", (dir / "long.pdf").string()});
  ASSERT_TRUE(test_support::run_tool(argv).ok());
  ASSERT_TRUE(test_support::run_tool(
                  {"qpdf", "--object-streams=generate", (dir / "long.pdf").string(), (dir / "packed.pdf").string()})
                  .ok());
  docs.emplace_back("long.pdf", read_file(dir / "long.pdf"));
  docs.emplace_back("packed.pdf", read_file(dir / "packed.pdf"));
  ASSERT_GE(docs.size(), 10u);
  for (const auto& [name, bytes] : docs) {
    const auto want = mupdf_bounds(bytes);
    auto engine = bind_pdfium();
    ASSERT_TRUE(engine);
    if (!(*engine)->open_document(bytes)) continue;  // not a document the loader opens
    engine->reset();
    const Read got = ours(bytes);
    expect_same(got.sizes, want, name);
    // Read without the engine's page objects, those in object streams too.
    EXPECT_EQ(got.light, want.size()) << name;
  }
}

// Boxes of every kind, plain or not: where the light reader reads them, its sizes are MuPDF's,
// and where it does not, the engine's reading stands.
TEST(PdfPageBoxes, OddBoxesGiveMuPdfsSizes) {
  struct Case {
    const char* root;  // entries on the tree's root node, inherited
    const char* page;
    // Sizes the light reader gives of the two pages: 2, or 1 when it leaves this page to the
    // engine, or 0 when a key it cannot be sure of (escaped, or given twice) makes it leave the
    // whole tree.
    unsigned light;
  };
  const Case cases[] = {
      {"", "/MediaBox [0 0 612 792]", 2},
      {"", "/MediaBox [0 0 297.64 419.53]", 2},
      {"", "/MediaBox [10.5 -20.25 .75 792.125]", 2},  // corners in any order
      {"", "/MediaBox [-0.001 0 595.2756 841.8898]", 2},
      {"", "/MediaBox [0 0 612 792] /CropBox [36 396 576 756]", 2},
      {"", "/MediaBox [0 0 612 792] /CropBox [-50 -50 300 900]", 2},  // beyond the media box
      {"", "/MediaBox [0 0 612 792] /Rotate 90", 2},
      {"", "/MediaBox [0 0 612 792] /Rotate -90", 2},
      {"", "/MediaBox [0 0 612 792] /Rotate 450", 2},
      {"", "/MediaBox [0 0 612 792] /Rotate 180", 2},
      {"", "/MediaBox [0 0 612 792] /Rotate 45", 1},
      {"", "/MediaBox [0 0 612 792] /Rotate 90.0", 1},
      {"", "/MediaBox [0 0 612 792] /UserUnit 2", 2},
      {"", "/MediaBox [0 0 612.3 792.7] /UserUnit 0.75 /Rotate 270", 2},
      {"", "/MediaBox [0 0 0 0]", 1},
      {"", "/MediaBox [0 0 612 792] /CropBox [700 700 800 800]", 1},  // nothing left of it
      {"", "/MediaBox [0 0 0.5 0.5]", 1},
      {"", "", 1},  // no box at all
      {"", "/MediaBox 9 0 R", 1},
      {"", "/MediaBox [0 0 +612 792]", 1},
      {"", "/MediaBox [0 0 612 --792]", 1},
      {"", "/MediaBox [0 0 1234567890.5 792]", 1},
      {"", "/MediaBox [0 0 612 7.9.2]", 1},       // a second point
      {"", "/MediaBox [0 0 - 792]", 1},           // a sign without digits
      {"", "/MediaBox [0 0 612. 000000792]", 2},  // a trailing point, leading zeros
      {"", "/MediaBox [0 0 612 7920000000]", 1},  // ten digits
      {"", "/MediaBox [0 0 612 792] /Rotate 0000000090", 1},
      {"/MediaBox [0 0 400 500] /Rotate 90", "", 2},
      {"/MediaBox [0 0 400 500] /Rotate 90", "/Rotate 0", 2},
      {"/MediaBox [0 0 400 500] /CropBox [0 0 100 100]", "/MediaBox [0 0 50 60]", 2},
      {"/UserUnit 3 /MediaBox [0 0 100 200]", "", 2},  // not inherited
      {"", "/Resources << /Font << /F1 9 0 R >> /X [ (a \\) b (c)) <0f> [1 2] ] >> % note\n /MediaBox [0 0 612 792]",
       2},
      {"", "/Media#42ox [0 0 100 100] /MediaBox [0 0 612 792]", 0},
      {"", "/MediaBox [0 0 612 792] /MediaBox [0 0 100 100]", 0},
  };
  for (const Case& c : cases) {
    const auto bytes = flat_pdf(c.root, {c.page, "/MediaBox [0 0 612 792]"});
    const std::string what = fmt::format("root '{}' page '{}'", c.root, c.page);
    const Read got = ours(bytes);
    expect_same(got.sizes, mupdf_bounds(bytes), what);
    EXPECT_EQ(got.light, c.light) << what;
  }
}

// Trees the light reader cannot follow with certainty: it reads nothing of them, and every size
// is the engine's.
TEST(PdfPageBoxes, ABrokenPageTreeIsLeftToTheEngine) {
  const std::string page = "/Type /Page /MediaBox [0 0 300 400]";
  struct Case {
    const char* what;
    std::vector<std::string> objects;
  };
  const Case cases[] = {
      {"a kid that is the catalog",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 1 0 R] /Count 2 >>",
        "<< " + page + " /Parent 2 0 R >>"}},
      {"a loop back to the root",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< " + page + " /Parent 2 0 R >>", "<< /Type /Pages /Kids [2 0 R] /Count 1 /Parent 2 0 R >>"}},
      {"a kid that does not exist",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 40 0 R] /Count 2 >>",
        "<< " + page + " /Parent 2 0 R >>"}},
      {"a node whose count is wrong",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 >>",
        "<< " + page + " /Parent 2 0 R >>", "<< /Type /Pages /Kids [5 0 R] /Count 2 /Parent 2 0 R >>",
        "<< /Type /Page /MediaBox [0 0 500 600] /Parent 4 0 R >>"}},
      {"a page that names another parent",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 100 100] >>",
        "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Parent 5 0 R >>",
        "<< /Type /Pages /Kids [] /Count 0 /MediaBox [0 0 700 800] >>"}},
      {"a kid of no known type",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< " + page + " /Parent 2 0 R >>", "<< /MediaBox [0 0 10 10] /Parent 2 0 R >>"}},
      {"a root that names a parent",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 4 0 R >>",
        "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 /MediaBox [0 0 700 800] >>"}},
      {"a kid given twice",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>",
        "<< " + page + " /Parent 2 0 R >>"}},
      {"a dictionary cut short",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< " + page + " /Parent 2 0 R /Resources << /Font (unclosed >>"}},
  };
  for (const Case& c : cases) {
    const auto bytes = test_pdf::build(c.objects);
    const auto want = mupdf_bounds(bytes);
    auto engine = bind_pdfium();
    ASSERT_TRUE(engine);
    const bool opens = bool((*engine)->open_document(bytes));
    engine->reset();
    if (!opens) continue;
    const Read got = ours(bytes);
    EXPECT_EQ(got.light, 0u) << c.what;
    expect_same(got.sizes, want, c.what);
  }
}

// A deep tree of nested nodes, inheriting boxes and turns at every level.
TEST(PdfPageBoxes, NestedNodesPassTheirBoxesDown) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 3 /MediaBox [0 0 612 792] >>",
                                      "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 /Parent 2 0 R /Rotate 90 >>",
                                      "<< /Type /Page /Parent 3 0 R >>",
                                      "<< /Type /Page /Parent 3 0 R /CropBox [0 0 200 300] >>",
                                      "<< /Type /Page /Parent 2 0 R >>"};
  const auto bytes = test_pdf::build(objects);
  const Read got = ours(bytes);
  EXPECT_EQ(got.light, 3u);
  expect_same(got.sizes, mupdf_bounds(bytes), "nested");
  ASSERT_EQ(got.sizes.size(), 3u);
  EXPECT_EQ(got.sizes[0]->width, 792);
  EXPECT_EQ(got.sizes[1]->width, 300);
  EXPECT_EQ(got.sizes[2]->width, 612);
}

TEST(PdfPageBoxes, ObjectStreamHeadersAreCheckedBeforeUse) {
  auto bytes_of = [](const std::string& t) { return std::vector<uint8_t>(t.begin(), t.end()); };
  const auto bytes = bytes_of("7 0 8 5 <<>> <<>>");
  auto index = object_stream_index(bytes, 2, 8);
  ASSERT_TRUE(index);
  EXPECT_EQ((*index)[0], (std::pair<uint32_t, std::size_t>{7, 8}));
  EXPECT_EQ((*index)[1], (std::pair<uint32_t, std::size_t>{8, 13}));
  EXPECT_FALSE(object_stream_index(bytes, 3, 8)) << "more objects than the header lists";
  EXPECT_FALSE(object_stream_index(bytes, 2, 400)) << "a first offset past the end";
  EXPECT_FALSE(object_stream_index(bytes_of("7 0 8 900 <<>>"), 2, 10)) << "an offset past the end";
  EXPECT_FALSE(object_stream_index(bytes_of("7 0 x 5 <<>>"), 2, 8)) << "a header that is not numbers";
}

// Reals of every length the light reader takes, read to the same float as MuPDF reads them.
TEST(PdfPageBoxes, DecimalBoxesAreReadAsMuPdfReadsThem) {
  std::vector<std::string> pages;
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 300; ++i) {
    auto real = [&](uint32_t whole) {
      const uint32_t digits = next() % 7 + 1;
      std::string frac = fmt::format("{:07d}", next() % 10000000).substr(0, digits);
      return fmt::format("{}{}.{}", next() % 5 == 0 ? "-" : "", next() % whole, frac);
    };
    pages.push_back(fmt::format("/MediaBox [{} {} {} {}] /Rotate {}", real(30), real(30),
                                fmt::format("{}.{}", 100 + next() % 900, next() % 1000),
                                fmt::format("{}.{}", 100 + next() % 900, next() % 100000), 90 * (next() % 4)));
  }
  const auto bytes = flat_pdf("", pages);
  const Read got = ours(bytes);
  EXPECT_EQ(got.light, pages.size());
  expect_same(got.sizes, mupdf_bounds(bytes), "decimals");
}
