#include <gtest/gtest.h>

#include <chrono>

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
  for (std::size_t i = 0; i < n; ++i) s.sizes.push_back(PageSize{612, 792});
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
  ASSERT_TRUE(f.sender.send(pdf::ContentBounds{2, NormRect{0.1f, 0.1f, 0.9f, 0.9f}}));
  ASSERT_TRUE(f.sender.send(pdf::ContentBounds{9, NormRect{}}));
  const LoadEffects fx = drain_page_load(f.load, f.store, t0 + 1s);
  EXPECT_TRUE(fx.changed);
  EXPECT_FALSE(fx.toast || fx.crash_report || fx.drop_pdf_bytes);

  std::vector<std::string> names;
  for (const auto& u : f.store.uploads) names.push_back(u.name);
  EXPECT_EQ(names, (std::vector<std::string>{"pdf_page_0_ph", "pdf_page_1_ph", "pdf_page_2_ph", "pdf_page_1"}));
  EXPECT_EQ(f.store.uploads[0].width, 1u);
  EXPECT_TRUE(f.store.uploads[3].linear);
  ASSERT_EQ(f.load.page_count(), 3u);
  EXPECT_EQ(f.load.textures[1].name, "pdf_page_1");
  EXPECT_EQ(f.load.textures[1].width, 8u);
  EXPECT_EQ(f.load.textures[1].height, 10u);
  EXPECT_TRUE(f.load.textures[0].placeholder);
  EXPECT_EQ(f.store.released, std::vector<TextureHandle>{f.store.uploads[1].handle});
  ASSERT_EQ(f.load.content_bounds.size(), 3u);
  EXPECT_TRUE(f.load.content_bounds[2].has_value());
  EXPECT_FALSE(f.load.started.has_value()) << "a message ends the silence";

  ASSERT_TRUE(f.sender.send(pdf::Done{}));
  drain_page_load(f.load, f.store, t0 + 2s);
  EXPECT_EQ(f.load.channel, nullptr);
  EXPECT_EQ(f.load.page_count(), 3u);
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
      EXPECT_EQ(*fx.toast, kHungToast);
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
    }
  }
}

TEST(PageLoad, ResetReleasesEveryTexture) {
  FakeLoad f(pdf::LoadKind::Document, t0);
  ASSERT_TRUE(f.sender.send(sizes(2)));
  drain_page_load(f.load, f.store, t0);
  reset_page_load(f.load, f.store);
  EXPECT_EQ(f.store.released.size(), 2u);
  EXPECT_EQ(f.load.page_count(), 0u);
  EXPECT_FALSE(f.load.sizes_known);
  EXPECT_EQ(f.load.channel, nullptr);
}

}  // namespace
}  // namespace client::canvas
