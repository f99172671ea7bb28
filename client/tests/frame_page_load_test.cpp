#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "client/src/canvas/page_load.hpp"
#include "client/src/pdf/loader.hpp"

namespace client::canvas {
namespace {

using namespace std::chrono_literals;
using platform::shell::Instant;

pdf::PageImage image(std::uint16_t page, std::uint32_t w = 4, std::uint32_t h = 6) {
  return pdf::PageImage(pdf::RgbaImage{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 128)}, page);
}

pdf::PageSizes sizes(std::size_t n) {
  pdf::PageSizes s;
  for (std::size_t i = 0; i < n; ++i) s.sizes.push_back(geometry::PageSize{612, 792});
  return s;
}

// A load whose worker is the test: it holds the sending end.
struct FakeLoad {
  explicit FakeLoad(pdf::LoadKind kind, Instant started) {
    auto [tx, rx] = pdf::make_load_channel();
    sender = std::move(tx);
    load.channel = std::make_unique<pdf::LoadReceiver>(std::move(rx));
    load.kind = kind;
    load.started = started;
  }
  pdf::LoadSender sender;
  PageLoad load;
  RecordingTextureStore store;
};

const Instant t0 = Instant{} + 1000s;

TEST(PageLoad, SizesMakePlaceholdersThenImagesReplaceThem) {
  FakeLoad f(pdf::LoadKind::Document, t0);
  ASSERT_TRUE(f.sender.send(image(0)));  // before the sizes: there is no page 0 yet
  ASSERT_TRUE(f.sender.send(sizes(3)));
  ASSERT_TRUE(f.sender.send(image(1, 8, 10)));
  ASSERT_TRUE(f.sender.send(image(7)));  // past the end
  ASSERT_TRUE(f.sender.send(pdf::ContentBounds{2, geometry::NormRect{0.1f, 0.1f, 0.9f, 0.9f}}));
  ASSERT_TRUE(f.sender.send(pdf::ContentBounds{9, geometry::NormRect{}}));
  const LoadEffects fx = drain_page_load(f.load, f.store, t0 + 1s);
  EXPECT_TRUE(fx.changed);
  EXPECT_FALSE(fx.toast || fx.crash_report || fx.drop_pdf_bytes);

  // The sizes make one white texture of one texel a page, in page order; the image that came
  // fills its page's (the one before the sizes and the one past the end make none).
  std::vector<std::string> names;
  for (const auto& u : f.store.uploads) names.push_back(u.name);
  EXPECT_EQ(names, (std::vector<std::string>{"pdf_page_0_ph", "pdf_page_1_ph", "pdf_page_2_ph", "pdf_page_1"}));
  for (std::size_t u = 0; u < 3; ++u) {
    EXPECT_EQ(f.store.uploads[u].width, 1u) << u;
    EXPECT_EQ(f.store.uploads[u].height, 1u) << u;
    EXPECT_NE(f.store.uploads[u].handle, 0u) << u;
  }
  EXPECT_EQ(f.store.uploads[3].width, 8u);
  EXPECT_TRUE(f.store.uploads[3].linear);
  ASSERT_EQ(f.load.page_count(), 3u);
  EXPECT_EQ(f.load.textures[1].name, "pdf_page_1");
  EXPECT_EQ(f.load.textures[1].width, 8u);
  EXPECT_EQ(f.load.textures[1].height, 10u);
  EXPECT_FALSE(f.load.textures[1].placeholder);
  EXPECT_EQ(f.load.textures[1].handle, f.store.uploads[1].handle) << "the image takes its placeholder's place";
  for (std::size_t p : {0u, 2u}) {
    EXPECT_TRUE(f.load.textures[p].placeholder) << p;
    EXPECT_EQ(f.load.textures[p].name, fmt::format("pdf_page_{}_ph", p));
    EXPECT_EQ(f.load.textures[p].handle, f.store.uploads[p].handle) << p;
    EXPECT_EQ(f.load.textures[p].width, 1u) << p;
  }
  EXPECT_TRUE(f.store.released.empty()) << "no page is left without its texture";
  ASSERT_EQ(f.load.content_bounds.size(), 3u);
  EXPECT_TRUE(f.load.content_bounds[2].has_value());
  EXPECT_FALSE(f.load.started.has_value()) << "a message ends the silence";

  ASSERT_TRUE(f.sender.send(pdf::Done{}));
  drain_page_load(f.load, f.store, t0 + 2s);
  EXPECT_EQ(f.load.channel, nullptr);
  EXPECT_EQ(f.load.page_count(), 3u);
}

// A document read only in part opens with what it holds and the user is told; a re-render of it
// says nothing again.
TEST(PageLoad, ADocumentRecoveredInPartIsSaidOnceWhenItOpens) {
  for (const pdf::LoadKind kind : {pdf::LoadKind::Document, pdf::LoadKind::ZoomRerender}) {
    for (const bool repaired : {false, true}) {
      FakeLoad f(kind, t0);
      pdf::PageSizes s = sizes(2);
      s.repaired = repaired;
      ASSERT_TRUE(f.sender.send(std::move(s)));
      const LoadEffects fx = drain_page_load(f.load, f.store, t0 + 1s);
      const bool told = repaired && kind == pdf::LoadKind::Document;
      EXPECT_EQ(fx.toast, told ? std::optional<std::string>(pdf::kRecoveredPdf) : std::nullopt)
          << int(kind) << " " << repaired;
      EXPECT_EQ(f.load.page_count(), 2u) << "the pages recovered are shown";
      EXPECT_FALSE(fx.drop_pdf_bytes);
    }
  }
}

// Sizes received replace the known sizes whenever they come: every page becomes a placeholder of
// its own again, its bounds forgotten, whether or not the number of pages changed.
TEST(PageLoad, SizesReceivedAgainReplaceEveryPage) {
  FakeLoad f(pdf::LoadKind::Document, t0);
  ASSERT_TRUE(f.sender.send(sizes(3)));
  ASSERT_TRUE(f.sender.send(image(0)));
  ASSERT_TRUE(f.sender.send(image(2)));
  ASSERT_TRUE(f.sender.send(pdf::ContentBounds{0, geometry::NormRect{0.1f, 0.1f, 0.9f, 0.9f}}));
  pdf::PageSizes read = sizes(3);
  read.sizes[2] = geometry::PageSize{792, 612};
  ASSERT_TRUE(f.sender.send(read));
  drain_page_load(f.load, f.store, t0 + 1s);
  ASSERT_EQ(f.load.page_count(), 3u);
  EXPECT_EQ(f.load.sizes[2].width, 792);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(f.load.textures[i].placeholder) << "page " << i;
    EXPECT_FALSE(f.load.content_bounds[i].has_value()) << "page " << i;
  }

  ASSERT_TRUE(f.sender.send(sizes(2)));
  drain_page_load(f.load, f.store, t0 + 2s);
  EXPECT_EQ(f.load.page_count(), 2u);
  EXPECT_TRUE(f.load.textures[0].placeholder);
}

TEST(PageLoad, SilenceOfTenSecondsIsNotYetHung) {
  struct Case {
    std::chrono::microseconds after;
    bool hung;
  };
  for (const Case c : {Case{10s, false}, Case{10s + 1ms, true}, Case{9s, false}}) {
    FakeLoad f(pdf::LoadKind::Document, t0);
    const LoadEffects fx = drain_page_load(f.load, f.store, t0 + c.after);
    EXPECT_EQ(fx.crash_report.has_value(), c.hung) << c.after.count();
    EXPECT_EQ(f.load.channel != nullptr, !c.hung);
    if (c.hung) {
      EXPECT_EQ(*fx.crash_report, kHungCrashText);
      EXPECT_EQ(*fx.toast, "Failed to load PDF: thread hung");
      EXPECT_TRUE(fx.drop_pdf_bytes);
    }
  }
}

// The first load of a document that fails takes its bytes; a re-render at a new zoom that fails,
// hangs or dies leaves the pages of the earlier zoom and the bytes, with a toast and no report.
TEST(PageLoad, AFailedRerenderKeepsThePagesAndTheBytes) {
  enum class End { Error, Hang, Dies };
  for (const pdf::LoadKind kind : {pdf::LoadKind::Document, pdf::LoadKind::ZoomRerender}) {
    for (const End end : {End::Error, End::Hang, End::Dies}) {
      const bool first = kind == pdf::LoadKind::Document;
      FakeLoad f(kind, t0);
      // The pages of an earlier load are on the board.
      f.load.sizes = sizes(2).sizes;
      f.load.sizes_known = true;
      f.load.textures = {PageTexture{"pdf_page_0", 11, 4, 6, false}, PageTexture{"pdf_page_1", 12, 4, 6, false}};
      Instant at = t0 + 1s;
      if (end == End::Error) {
        ASSERT_TRUE(f.sender.send(pdf::Error{"Pdfium Error: broken"}));
      }
      if (end == End::Hang) at = t0 + 11s;
      if (end == End::Dies) f.sender = pdf::LoadSender{};
      const LoadEffects fx = drain_page_load(f.load, f.store, at);
      const std::string label = std::string(first ? "first load, " : "re-render, ") + std::to_string(int(end));
      EXPECT_EQ(f.load.channel, nullptr) << label;
      EXPECT_TRUE(fx.toast.has_value()) << label;
      EXPECT_EQ(fx.drop_pdf_bytes, first) << label;
      EXPECT_EQ(fx.crash_report.has_value(), first) << label;
      EXPECT_EQ(f.load.page_count(), 2u) << label;
      EXPECT_TRUE(f.store.released.empty()) << label;
      if (end == End::Error && first) {
        EXPECT_EQ(*fx.crash_report, "PDF Load Error: Pdfium Error: broken");
        EXPECT_EQ(*fx.toast, "Failed to load PDF: Pdfium Error: broken");
      }
      if (end == End::Dies && first) {
        EXPECT_EQ(*fx.crash_report, "PDF Load Error: Worker thread panicked and disconnected.");
        EXPECT_EQ(*fx.toast, "Failed to load PDF: thread panicked");
      }
    }
  }
}

TEST(PageLoad, PagesHeldAreThoseInViewAndTheirNeighboursWithinTheBudget) {
  struct Case {
    const char* what;
    std::size_t count, current;
    std::vector<std::size_t> in_view;
    std::size_t page_bytes, budget;
    std::vector<std::size_t> held;
  };
  const std::size_t mb = std::size_t{1} << 20;
  const Case cases[] = {
      {"two either side", 10, 5, {5}, mb, 100 * mb, {3, 4, 5, 6, 7}},
      {"none in view: the current page", 10, 5, {}, mb, 100 * mb, {3, 4, 5, 6, 7}},
      {"at the start", 10, 0, {0, 1}, mb, 100 * mb, {0, 1, 2, 3}},
      {"at the end", 10, 9, {8, 9}, mb, 100 * mb, {6, 7, 8, 9}},
      {"the budget keeps the nearest, the one before first", 10, 5, {5, 6}, mb, 3 * mb, {4, 5, 6, 7, 3}},
      {"pages in view are kept past the budget", 10, 5, {4, 5, 6}, 8 * mb, mb, {4, 5, 6}},
      {"a view beyond the end is ignored", 3, 7, {7}, mb, 100 * mb, {0, 1, 2}},
      {"one page", 1, 0, {0}, mb, 0, {0}},
  };
  for (const Case& c : cases) {
    const std::vector<std::size_t> bytes(c.count, c.page_bytes);
    HoldInput in;
    in.page_count = c.count;
    in.current = c.current;
    in.in_view = c.in_view;
    in.page_bytes = bytes;
    in.budget = c.budget;
    const std::vector<std::uint8_t> held = pages_to_hold(in);
    std::vector<std::uint8_t> want(c.count, 0);
    for (std::size_t p : c.held) want[p] = 1;
    EXPECT_EQ(held, want) << c.what;
  }
}

// A long document scrolled: pages the view leaves are emptied to white sheets under the same
// texture, the pages it comes back to are wanted again, and an image arriving for a page the
// view has left is not kept.
TEST(PageLoad, PagesFarFromTheViewGiveUpTheirPixels) {
  FakeLoad f(pdf::LoadKind::Document, t0);
  f.load.wants = std::make_shared<pdf::PageWants>(10);
  f.load.scale = 1;
  ASSERT_TRUE(f.sender.send(sizes(10)));
  for (std::uint16_t p = 0; p < 10; ++p) ASSERT_TRUE(f.sender.send(image(p)));
  drain_page_load(f.load, f.store, t0);
  for (const PageTexture& t : f.load.textures) ASSERT_FALSE(t.placeholder);
  std::vector<TextureHandle> handles;
  for (const PageTexture& t : f.load.textures) handles.push_back(t.handle);

  const std::vector<std::size_t> at_five = {5};
  EXPECT_FALSE(keep_pages_in_view(f.load, f.store, at_five)) << "every held page has its image";
  for (std::size_t p = 0; p < 10; ++p) {
    EXPECT_EQ(f.load.textures[p].placeholder, p < 3 || p > 7) << p;
    EXPECT_EQ(f.load.textures[p].handle, handles[p]) << p;
  }
  EXPECT_EQ(f.load.textures[0].name, "pdf_page_0_ph");
  EXPECT_EQ(f.load.textures[0].width, 1u);
  EXPECT_TRUE(f.store.released.empty());

  // Back at the start while the job still runs: pages 0 to 2 are wanted, and drawn by a new job
  // once this one has ended.
  const std::vector<std::size_t> at_zero = {0};
  EXPECT_FALSE(keep_pages_in_view(f.load, f.store, at_zero));
  for (std::size_t p = 0; p < 10; ++p) EXPECT_EQ(f.load.wants->state(p) == pdf::PageWants::State::Wanted, p < 3) << p;
  EXPECT_TRUE(f.load.textures[5].placeholder);
  const std::size_t uploads = f.store.uploads.size();
  ASSERT_TRUE(f.sender.send(image(6)));  // drawn for the view before
  ASSERT_TRUE(f.sender.send(pdf::Done{}));
  drain_page_load(f.load, f.store, t0 + 1s);
  EXPECT_EQ(f.store.uploads.size(), uploads) << "the view has left page 6";
  EXPECT_TRUE(f.load.textures[6].placeholder);
  EXPECT_TRUE(keep_pages_in_view(f.load, f.store, at_zero)) << "no job runs: one is to be started";

  // A new zoom: every held page is wanted again at the new scale.
  f.load.scale = 2;
  f.load.wants = std::make_shared<pdf::PageWants>(10);
  EXPECT_TRUE(keep_pages_in_view(f.load, f.store, at_five));
  for (std::size_t p = 0; p < 10; ++p)
    EXPECT_EQ(f.load.wants->state(p) == pdf::PageWants::State::Wanted, p >= 3 && p <= 7) << p;
}

// Every page has its texture from the sizes on: a page the view leaves keeps it (a white sheet of
// one texel) and gets its pixels back in it. Every road that gives up the pages' textures (new
// sizes for another document, the reset) releases all of them, once each.
TEST(PageLoad, EveryPagesTextureIsReleasedOnceWhenThePagesGo) {
  FakeLoad f(pdf::LoadKind::Document, t0);
  f.load.wants = std::make_shared<pdf::PageWants>(10);
  f.load.scale = 1;
  ASSERT_TRUE(f.sender.send(sizes(10)));
  for (std::uint16_t p : {0, 1, 2}) ASSERT_TRUE(f.sender.send(image(p)));
  drain_page_load(f.load, f.store, t0);
  std::vector<TextureHandle> made;
  for (const PageTexture& t : f.load.textures) made.push_back(t.handle);
  for (std::size_t p = 3; p < 10; ++p) {
    EXPECT_TRUE(f.load.textures[p].placeholder) << p;
    EXPECT_NE(made[p], 0u) << p;
  }

  // The view goes to page 8: pages 0 to 5 lose their pixels and keep their textures.
  const std::vector<std::size_t> at_eight = {8};
  keep_pages_in_view(f.load, f.store, at_eight);
  for (std::size_t p = 0; p < 3; ++p) {
    EXPECT_TRUE(f.load.textures[p].placeholder) << p;
    EXPECT_EQ(f.load.textures[p].handle, made[p]) << p;
    EXPECT_EQ(f.load.textures[p].width, 1u) << p;
  }
  EXPECT_TRUE(f.store.released.empty());
  // Page 8's first image fills its placeholder; page 1's, after the view comes back, its own.
  ASSERT_TRUE(f.sender.send(image(8)));
  drain_page_load(f.load, f.store, t0 + 1s);
  EXPECT_EQ(f.load.textures[8].handle, made[8]);
  EXPECT_FALSE(f.load.textures[8].placeholder);
  const std::vector<std::size_t> at_one = {1};
  keep_pages_in_view(f.load, f.store, at_one);
  ASSERT_TRUE(f.sender.send(image(1)));
  drain_page_load(f.load, f.store, t0 + 2s);
  EXPECT_FALSE(f.load.textures[1].placeholder);
  EXPECT_EQ(f.load.textures[1].handle, made[1]);
  EXPECT_TRUE(f.store.released.empty());

  // Another document's sizes replace every page: the ten textures go, and its four pages have
  // new ones.
  ASSERT_TRUE(f.sender.send(sizes(4)));
  drain_page_load(f.load, f.store, t0 + 3s);
  std::vector<TextureHandle> released = f.store.released;
  std::sort(released.begin(), released.end());
  std::vector<TextureHandle> sorted = made;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(released, sorted);
  std::vector<TextureHandle> next;
  for (const PageTexture& t : f.load.textures) {
    EXPECT_TRUE(t.placeholder);
    EXPECT_EQ(std::find(made.begin(), made.end(), t.handle), made.end()) << "a texture of its own";
    next.push_back(t.handle);
  }
  ASSERT_EQ(next.size(), 4u);

  // Its page 3 drawn, then the reset: its four textures are released, nothing else.
  ASSERT_TRUE(f.sender.send(image(3)));
  drain_page_load(f.load, f.store, t0 + 4s);
  EXPECT_EQ(f.load.textures[3].handle, next[3]);
  f.store.released.clear();
  reset_page_load(f.load, f.store);
  released = f.store.released;
  std::sort(released.begin(), released.end());
  std::sort(next.begin(), next.end());
  EXPECT_EQ(released, next);
  EXPECT_EQ(f.load.page_count(), 0u);
  EXPECT_FALSE(f.load.sizes_known);
  EXPECT_EQ(f.load.channel, nullptr);
}

// A long score scrolled end to end: each page keeps the one texture its sizes made, white of one
// texel once the view has left it, and fills it again when the view comes back; no texture is
// made beyond one a page, and none released.
TEST(PageLoad, ALongScoreScrolledKeepsOneTextureAPage) {
  const std::size_t n = 52;
  FakeLoad f(pdf::LoadKind::Document, t0);
  f.load.wants = std::make_shared<pdf::PageWants>(n);
  f.load.scale = 1;
  ASSERT_TRUE(f.sender.send(sizes(n)));
  drain_page_load(f.load, f.store, t0);
  std::vector<TextureHandle> made;
  for (const PageTexture& t : f.load.textures) made.push_back(t.handle);
  const auto show = [&](std::size_t page) {
    const std::vector<std::size_t> at = {page};
    keep_pages_in_view(f.load, f.store, at);
    EXPECT_TRUE(f.sender.send(image(std::uint16_t(page))));
    drain_page_load(f.load, f.store, t0 + 1s);
    return f.load.textures[page].handle;
  };
  for (std::size_t p = 0; p < n; ++p) EXPECT_EQ(show(p), made[p]) << p;

  // The view at the last page holds it and the two before; every page it left is white again.
  for (std::size_t p = 0; p < n; ++p) {
    EXPECT_EQ(f.load.textures[p].placeholder, p + 3 < n) << p;
    EXPECT_EQ(f.load.textures[p].handle, made[p]) << p;
  }
  EXPECT_EQ(show(0), made[0]) << "a page left long ago fills its own texture again";
  EXPECT_TRUE(f.store.released.empty());
  std::set<TextureHandle> handles;
  for (const auto& u : f.store.uploads) handles.insert(u.handle);
  EXPECT_EQ(handles.size(), n) << "one texture a page";
}

}  // namespace
}  // namespace client::canvas
