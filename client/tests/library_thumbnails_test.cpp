#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <stb/stb_image.h>

#include "client/src/library/pictures.hpp"
#include "client/src/library/samples.hpp"
#include "client/src/library/thumbnails.hpp"
#include "shared/src/library/identity.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/run_tool.hpp"

using namespace client::library;
namespace lib = shared::library;
namespace fs = std::filesystem;

namespace {

struct RecordingSink : TextureSink {
  TextureId upload(const std::string& name, const client::pdf::RgbaImage& image) override {
    names.push_back(name);
    last = image;
    return ++next;
  }
  void release(TextureId id) override { released.push_back(id); }
  std::vector<std::string> names;
  std::vector<TextureId> released;
  client::pdf::RgbaImage last;
  TextureId next = 0;
};

const std::string kFixtures = std::string(TESSALINE_SOURCE_DIR) + "/client/tests/fixtures/pdf/";

lib::ScoreRecord record_for(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  return lib::ScoreRecord::new_("s", path, lib::sha256_hex(std::string_view(bytes)));
}

// Polls until a texture is made or the bounded wait runs out.
bool wait_for_texture(ThumbnailCache& cache, RecordingSink& sink) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (cache.poll(sink)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

fs::path fresh(const std::string& name) {
  fs::path d = fs::path(::testing::TempDir()) / ("thumbs_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(d);
  return d;
}

}  // namespace

TEST(LibraryThumbnails, RendersOnceCachesPngAndMatchesPdftoppm) {
  fs::path dir = fresh("render");
  auto rec = record_for(kFixtures + "etude.pdf");
  RecordingSink sink;
  {
    ThumbnailCache cache(dir);
    EXPECT_FALSE(cache.thumbnail_at(rec, 240));
    EXPECT_FALSE(cache.thumbnail_at(rec, 240));  // asked twice: one request
    EXPECT_EQ(cache.pending(), 1u);
    ASSERT_TRUE(wait_for_texture(cache, sink));
    EXPECT_EQ(sink.names, std::vector<std::string>{"library_thumb_" + rec.sha256_hash});
    EXPECT_EQ(cache.thumbnail_at(rec, 240)->texture, TextureId(1));
    EXPECT_EQ(sink.last.width, 240u);
  }
  ASSERT_TRUE(fs::exists(dir / (rec.sha256_hash + ".png")));

  // pdftoppm's picture of the same page at the same width: alike within a small tolerance.
  fs::path ref = dir / "ref";
  const auto drawn = test_support::run_tool({"pdftoppm", "-png", "-f", "1", "-l", "1", "-singlefile", "-scale-to-x",
                                             "240", "-scale-to-y", "-1", kFixtures + "etude.pdf", ref.string()});
  ASSERT_TRUE(drawn.ok()) << "pdftoppm is needed (run scripts/install-deps): " << drawn.err;
  int w = 0, h = 0, n = 0;
  uint8_t* px = stbi_load((ref.string() + ".png").c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  ASSERT_EQ(uint32_t(w), sink.last.width);
  ASSERT_NEAR(h, int(sink.last.height), 1);
  int rows = std::min<int>(h, int(sink.last.height));
  double diff = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        diff += std::abs(int(px[(y * w + x) * 4 + c]) - int(sink.last.pixels[(y * w + x) * 4 + c]));
  stbi_image_free(px);
  EXPECT_LT(diff / (rows * w * 3), 6.0);

  // A later cache decodes the stored file; a stored picture of another width is used as it is.
  fs::copy_file(dir / (rec.sha256_hash + ".png"), dir / (rec.sha256_hash + "@720.png"));
  RecordingSink sink2;  // outlives the cache, which gives its textures back to it
  ThumbnailCache again(dir);
  EXPECT_FALSE(again.thumbnail_at(rec, 720));
  ASSERT_TRUE(wait_for_texture(again, sink2));
  EXPECT_EQ(sink2.names[0], "library_thumb_" + rec.sha256_hash + "@720");
  EXPECT_EQ(sink2.last.width, 240u);
}

// A picture is pending from its request until the frame takes its answer, drawn or not; one that
// could not be drawn is not asked for again.
TEST(LibraryThumbnails, APictureIsPendingOnlyUntilItsAnswerIsTaken) {
  fs::path dir = fresh("answered");
  fs::create_directories(dir);
  const fs::path broken = dir / "broken.pdf";
  {
    std::ofstream out(broken, std::ios::binary);
    out << "%PDF-1.7\nno pages\n";
  }
  RecordingSink sink;
  ThumbnailCache cache(dir);
  const auto good = record_for(kFixtures + "etude.pdf");
  const auto bad = record_for(broken.string());
  EXPECT_FALSE(cache.thumbnail_at(good, 240));
  EXPECT_FALSE(cache.thumbnail_at(bad, 240));
  EXPECT_EQ(cache.pending(), 2u);
  ASSERT_TRUE(test_support::eventually([&] {
    (void)cache.poll(sink);
    return cache.pending() == 0;
  }));
  EXPECT_EQ(sink.names, std::vector<std::string>{"library_thumb_" + good.sha256_hash});
  EXPECT_FALSE(cache.thumbnail_at(bad, 240));
  EXPECT_EQ(cache.pending(), 0u) << "the page that could not be drawn is not asked for again";
  EXPECT_TRUE(cache.thumbnail_at(good, 240).has_value());
  fs::remove_all(dir);
}

TEST(LibraryThumbnails, NoDigestNoMissingNoEngine) {
  ThumbnailCache cache(fresh("none"));
  auto rec = record_for(kFixtures + "etude.pdf");
  auto no_digest = rec;
  no_digest.sha256_hash.clear();
  EXPECT_FALSE(cache.thumbnail_at(no_digest, 240));
  auto bad_digest = rec;
  bad_digest.sha256_hash = "../../etc/passwd";
  EXPECT_FALSE(cache.thumbnail_at(bad_digest, 240));
  auto missing = rec;
  missing.missing = true;
  EXPECT_FALSE(cache.thumbnail_at(missing, 240));
  EXPECT_EQ(cache.pending(), 0u);  // and no worker was started

  ::setenv("SKIP_PDFIUM", "1", 1);
  auto img = render_first_page_at(kFixtures + "etude.pdf", 240, {});
  ::unsetenv("SKIP_PDFIUM");
  EXPECT_FALSE(img);
  EXPECT_EQ(thumbnail_key(rec, 240), rec.sha256_hash);
  EXPECT_EQ(thumbnail_key(rec, 720), rec.sha256_hash + "@720");
}

// A sidecar carries a copy of its PDF: its thumbnail is that PDF's first page.
TEST(LibraryThumbnails, SidecarsShowTheirEmbeddedPdf) {
  fs::path dir = fresh("sidecar");
  fs::create_directories(dir);
  fs::path sidecar = dir / "Etude.zorv";
  std::ofstream(sidecar) << "sidecar bytes";
  std::ifstream in(kFixtures + "etude.pdf", std::ios::binary);
  std::vector<uint8_t> pdf{std::istreambuf_iterator<char>(in), {}};
  EmbeddedPdf embedded = [&](std::span<const uint8_t> b) -> std::optional<std::vector<uint8_t>> {
    if (std::string(b.begin(), b.end()) == "sidecar bytes") return pdf;
    return std::nullopt;
  };
  auto img = render_first_page_at(sidecar, 120, embedded);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 120u);
  EXPECT_FALSE(render_first_page_at(sidecar, 120, {}));
}

// A built-in sample's sidecar, written by the sidecar encoder, is read back by the sidecar
// decoder: its thumbnail is exactly the first page of the sample's PDF.
TEST(LibraryThumbnails, SampleSidecarShowsItsPdf) {
  fs::path dir = fresh("sample");
  fs::create_directories(dir);
  auto [pdf, sidecar] = sample_files("capricho_arabe");
  fs::path pdf_path = dir / "capricho_arabe.pdf", sidecar_path = dir / "capricho_arabe.zorv";
  std::ofstream(pdf_path, std::ios::binary)
      .write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
  std::ofstream(sidecar_path, std::ios::binary)
      .write(reinterpret_cast<const char*>(sidecar.data()), std::streamsize(sidecar.size()));
  auto from_pdf = render_first_page_at(pdf_path, 240, sidecar_embedded_pdf);
  auto from_sidecar = render_first_page_at(sidecar_path, 240, sidecar_embedded_pdf);
  ASSERT_TRUE(from_pdf);
  ASSERT_TRUE(from_sidecar);
  EXPECT_EQ(from_sidecar->width, 240u);
  EXPECT_EQ(from_sidecar->height, from_pdf->height);
  EXPECT_TRUE(from_sidecar->pixels == from_pdf->pixels);
}

// The first page's text for metadata inference, compared with pdftotext's words.
TEST(LibraryPdfText, FirstPageTextHasPdftotextsWords) {
  std::ifstream in(kFixtures + "etude.pdf", std::ios::binary);
  std::vector<uint8_t> pdf{std::istreambuf_iterator<char>(in), {}};
  auto text = first_page_text(pdf);
  ASSERT_TRUE(text);
  const auto poppler = test_support::run_tool({"pdftotext", "-f", "1", "-l", "1", kFixtures + "etude.pdf", "-"});
  ASSERT_TRUE(poppler.ok()) << "pdftotext is needed (run scripts/install-deps): " << poppler.err;
  std::string ref = poppler.out;
  // pdftotext writes the music glyphs as control characters; the words of the page are checked.
  for (char& c : ref)
    if (uint8_t(c) < 0x20) c = ' ';
  std::istringstream words(ref);
  int checked = 0;
  for (std::string w; words >> w;) {
    if (std::none_of(w.begin(), w.end(), [](char c) { return std::isalpha(uint8_t(c)); })) continue;
    EXPECT_NE(text->find(w), std::string::npos) << w;
    ++checked;
  }
  EXPECT_GE(checked, 10);
  std::vector<uint8_t> junk = {'n', 'o'};
  EXPECT_FALSE(first_page_text(junk));
  // SKIP_PDFIUM leaves it alone: the switch is the search's, the bar crops' and the thumbnails'.
  ::setenv("SKIP_PDFIUM", "", 1);
  auto skipped = first_page_text(pdf);
  ::unsetenv("SKIP_PDFIUM");
  ASSERT_TRUE(skipped);
  EXPECT_EQ(*skipped, *text);
}

namespace {

std::size_t threads_named(const std::string& name) {
  std::size_t n = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) ++n;
  }
  return n;
}

}  // namespace

// The render thread does not outlive its cache: dropped with requests still queued, the cache
// leaves no "library-thumbnails" thread behind (Linux shows its first 15 bytes); one left running
// could be inside a render while the program tears itself down. The pictures are large, so that
// a thread left to finish its render on its own would still be there long after the cache; a
// joined one is gone at once, but for the moment the kernel takes to drop a thread that has ended
// (its join returns before the kernel lets go of it), a few microseconds on an idle machine and up
// to tens of milliseconds on a busy one under ThreadSanitizer, which the check allows for with
// 500 ms.
TEST(LibraryThumbnails, TheRenderThreadEndsWithItsCache) {
  fs::path dir = fresh("ends");
  const std::size_t before = threads_named("library-thumbna");
  {
    ThumbnailCache cache(dir);
    for (int i = 0; i < 6; ++i) {
      auto rec = record_for(kFixtures + "etude.pdf");
      rec.sha256_hash = std::string(63, 'a') + char('0' + i);  // six keys, six requests
      EXPECT_FALSE(cache.thumbnail_at(rec, 2400));
    }
    EXPECT_EQ(cache.pending(), 6u);
    ASSERT_TRUE(test_support::eventually([&] { return threads_named("library-thumbna") == before + 1; }));
  }
  EXPECT_TRUE(test_support::eventually([&] { return threads_named("library-thumbna") == before; },
                                       std::chrono::milliseconds(500)));
  fs::remove_all(dir);
}

// The picture a texture carries keeps its own proportions wherever it is drawn.
TEST(LibraryPictures, FittedAndCoveringPlacesOfAPage) {
  using client::theme::Rect;
  struct Fit {
    Rect area;
    uint32_t w, h;
    Rect want;
  } fits[] = {
      {{{0, 0}, {48, 64}}, 240, 320, {{0, 0}, {48, 64}}},        // the card's own proportions
      {{{0, 0}, {48, 64}}, 240, 240, {{0, 8}, {48, 56}}},        // square: centred, full width
      {{{10, 0}, {58, 64}}, 120, 480, {{26, 0}, {42, 64}}},      // three widths tall: full height
      {{{0, 0}, {48, 64}}, 0, 320, {{0, 0}, {48, 64}}},          // no size: the area itself
  };
  for (const auto& c : fits) {
    const Rect got = fitted_rect(c.area, c.w, c.h);
    EXPECT_NEAR(got.min.x, c.want.min.x, 1e-3);
    EXPECT_NEAR(got.min.y, c.want.min.y, 1e-3);
    EXPECT_NEAR(got.max.x, c.want.max.x, 1e-3);
    EXPECT_NEAR(got.max.y, c.want.max.y, 1e-3);
  }
  // A room's preview is 148 points tall across its card: a portrait page shows its top.
  const CoverUv top = cover_uv({{0, 0}, {296, 148}}, 720, 960);
  EXPECT_FLOAT_EQ(top.min.y, 0);
  EXPECT_NEAR(top.max.y, 0.5f / (960.0f / 720.0f), 1e-5);
  EXPECT_FLOAT_EQ(top.max.x, 1);
  // A page wider than the preview is shown whole in height, its middle across.
  const CoverUv wide = cover_uv({{0, 0}, {100, 100}}, 400, 200);
  EXPECT_FLOAT_EQ(wide.min.y, 0);
  EXPECT_FLOAT_EQ(wide.max.y, 1);
  EXPECT_NEAR(wide.min.x, 0.25f, 1e-5);
  EXPECT_NEAR(wide.max.x, 0.75f, 1e-5);
}

// Only DarkRosewood's window background is dark; on it a recent tile's page is tinted #B8AE9C.
TEST(LibraryPictures, RecentPagesAreTintedOnADarkBackgroundOnly) {
  using client::theme::AppTheme;
  for (AppTheme t : {AppTheme::DarkRosewood, AppTheme::IvoryWhite, AppTheme::SonataGold, AppTheme::Spruce,
                     AppTheme::Nocturn}) {
    const auto& palette = client::theme::tokens_for(t);
    const bool dark = t == AppTheme::DarkRosewood;
    EXPECT_EQ(is_dark_background(palette.background), dark) << int(t);
    EXPECT_EQ(recent_page_tint(palette), dark ? client::theme::rgb(0xB8, 0xAE, 0x9C) : client::theme::rgb(255, 255, 255))
        << int(t);
  }
  // The threshold: a grey of luminance just under and just over 0.2 (sRGB 123 and 124).
  EXPECT_TRUE(is_dark_background(client::theme::rgb(123, 123, 123)));
  EXPECT_FALSE(is_dark_background(client::theme::rgb(124, 124, 124)));
}
