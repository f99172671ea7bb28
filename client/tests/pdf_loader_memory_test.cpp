// The loader's bounds on the memory it holds, and its content bounds on large pages.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "client/src/pdf/loader.hpp"
#include "pdf_loader_support.hpp"
#include "pdf_test_support.hpp"

using namespace client::pdf;
using namespace pdf_loader_test;
using pdf_test::fixture;
using pdf_test::read_file;

// A slow drain holds the worker back: it never has more than its bound of images waiting to be
// taken, yet reaches the bound (it was ahead), and every page still arrives.
TEST(PdfLoaderMemory, NoMoreImagesWaitThanTheBound) {
  constexpr std::size_t kBound = 2;
  auto [tx, rx] = make_load_channel();
  std::mutex m;
  std::size_t sent = 0, taken = 0, most_waiting = 0;
  RepaintFn repaint = [&] {  // after each of the 20 page images, then after Done
    std::lock_guard<std::mutex> lock(m);
    if (sent == 20) return;
    ++sent;
    most_waiting = std::max(most_waiting, sent - taken);
  };
  std::thread worker([&, tx = std::move(tx)] {
    EXPECT_TRUE(load_pdf_streaming(read_file(fixture("score-20.pdf")), tx, repaint, false, page_cell(0), 0.1f, kBound));
  });
  std::size_t images = 0;
  bool done = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Nothing is taken until the worker has its bound waiting, however slowly a loaded machine
  // renders; a little longer shows it stops there.
  for (bool ahead = false; !ahead && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard<std::mutex> lock(m);
    ahead = sent >= kBound;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  while (!done && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard<std::mutex> lock(m);
    if (auto msg = rx.try_recv()) {
      if (std::holds_alternative<PageImage>(*msg)) {
        ++images;
        ++taken;
      }
      done = std::holds_alternative<Done>(*msg);
    }
  }
  worker.join();
  EXPECT_EQ(images, 20u);
  EXPECT_LE(most_waiting, kBound);
  EXPECT_EQ(most_waiting, kBound) << "the worker never got ahead of the drain";
}

// Large page images (tens of megabytes each) wait for the drain one at a time, whatever the
// bound for small ones.
TEST(PdfLoaderMemory, LargeImagesWaitOneAtATime) {
  auto [tx, rx] = make_load_channel();
  std::mutex m;
  std::size_t sent = 0, taken = 0, most_waiting = 0, large = 0;
  RepaintFn repaint = [&] {
    std::lock_guard<std::mutex> lock(m);
    if (sent == 6) return;
    ++sent;
    most_waiting = std::max(most_waiting, sent - taken);
  };
  std::vector<uint8_t> six;
  {
    pdf_test::TempDir dir;
    ASSERT_TRUE(test_support::run_tool({"qpdf", "--empty", "--pages", fixture("score-20.pdf").string(), "1-6", "--",
                                        (dir / "six.pdf").string()})
                    .ok());
    six = read_file(dir / "six.pdf");
  }
  std::thread worker(
      [&, tx = std::move(tx)] { EXPECT_TRUE(load_pdf_streaming(six, tx, repaint, false, page_cell(0), 3.5f, 3)); });
  std::size_t images = 0;
  bool done = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    std::lock_guard<std::mutex> lock(m);
    while (auto msg = rx.try_recv()) {
      if (auto* img = std::get_if<PageImage>(&*msg)) {
        ++images;
        ++taken;
        large += img->image.pixels.size() >= kLargeImageBytes;
      }
      if (std::holds_alternative<Done>(*msg)) done = true;
    }
  }
  worker.join();
  EXPECT_EQ(images, 6u);
  EXPECT_EQ(large, 6u) << "the pages were meant to be large";
  EXPECT_EQ(most_waiting, 1u);
}

// A job held back by a drain that does not come still gives the engine up to another thread
// that asks for it (as the interface thread does when it merges pages): no deadlock.
TEST(PdfLoaderMemory, AHeldBackJobYieldsTheEngine) {
  auto rx = start_pdf_load(read_file(fixture("score-20.pdf")), nullptr, true, page_cell(0), 0.1f, LoadKind::Document);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!engine_lock_held() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  auto bound = std::async(std::launch::async, [] { return bool(bind_pdfium()); });
  const bool yielded = bound.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  if (!yielded) {
    auto gone = std::move(rx);  // lets the job go, so that the test ends
  }
  ASSERT_TRUE(yielded) << "the engine was never given up";
  EXPECT_TRUE(bound.get());
  // The job went on to the end meanwhile: every page is in the channel.
  auto msgs = drain_until_end(rx);
  ASSERT_FALSE(msgs.empty());
  EXPECT_TRUE(std::holds_alternative<Done>(msgs.back()));
  EXPECT_EQ(image_order(msgs).size(), 20u);
}

// Every page image is the receiver's own: the images of a job all held at once each keep their
// pixels in memory of their own, and dropping one leaves the others whole.
TEST(PdfLoaderMemory, EachPageImageIsTheReceiversOwn) {
  auto [tx, rx] = make_load_channel();
  ASSERT_TRUE(load_pdf_streaming(read_file(fixture("score-20.pdf")), tx, nullptr, false, page_cell(0), 0.1f));
  std::vector<PageImage> images;
  while (auto m = rx.try_recv())
    if (auto* im = std::get_if<PageImage>(&*m)) images.push_back(std::move(*im));
  ASSERT_EQ(images.size(), 20u);
  std::set<const uint8_t*> memory;
  for (const PageImage& im : images) {
    EXPECT_EQ(im.image.pixels.size(), std::size_t{im.image.width} * im.image.height * 4) << im.page;
    memory.insert(im.image.pixels.data());
  }
  EXPECT_EQ(memory.size(), images.size());
  const std::vector<uint8_t> last = images.back().image.pixels;
  images.erase(images.begin(), images.end() - 1);
  EXPECT_EQ(images.back().image.pixels, last);
}

// A large page image, which is scanned from its sides inwards: a mark that only counts as a run
// down (a bar one pixel wide and exactly the shortest run tall) is found wherever it lies, at the
// top and bottom edges too, and one pixel shorter it is not; the grey scan, which reads every row
// in one pass, agrees.
TEST(PdfLoaderBounds, RunsAtEveryHeightOfALargePageCountAsInTheOnePassScan) {
  using client::geometry::NormRect;
  const uint32_t w = 2048, h = 2048;
  const uint32_t m = 2048 / 400;  // the shortest run that counts here
  auto expect_box = [&](const NormRect& r, uint32_t l, uint32_t t, uint32_t rr, uint32_t b) {
    EXPECT_FLOAT_EQ(r.left, float(l) / w);
    EXPECT_FLOAT_EQ(r.top, float(t) / h);
    EXPECT_FLOAT_EQ(r.right, float(rr) / w);
    EXPECT_FLOAT_EQ(r.bottom, float(b) / h);
  };
  struct Case {
    uint32_t top, tall;
    bool found;
  };
  std::vector<Case> cases;
  for (uint32_t edge : {512u, 1024u, 1536u})
    for (uint32_t top = edge - m; top <= edge + 1; ++top) {
      cases.push_back({top, m, true});
      cases.push_back({top, m - 1, false});
    }
  cases.push_back({0, m, true});
  cases.push_back({h - m, m, true});
  std::vector<uint8_t> px(std::size_t{w} * h * 4, 255);
  std::vector<uint8_t> grey(std::size_t{w} * h, 255);
  const uint32_t x = 700;
  auto paint = [&](uint32_t top, uint32_t tall, uint32_t at, uint8_t tone) {
    for (uint32_t y = top; y < top + tall; ++y) {
      std::fill_n(&px[(std::size_t{y} * w + at) * 4], 3, tone);
      grey[std::size_t{y} * w + at] = tone;
    }
  };
  for (const Case& c : cases) {
    paint(c.top, c.tall, x, 0);
    auto a = client::geometry::detect_content_bounds_rgba(px, w, h);
    auto b = client::geometry::detect_content_bounds(grey, w, h);
    ASSERT_EQ(a.has_value(), c.found) << "top " << c.top << " tall " << c.tall;
    ASSERT_EQ(b.has_value(), c.found) << "top " << c.top << " tall " << c.tall;
    if (c.found) {
      expect_box(*a, x, c.top, x + 1, c.top + c.tall);
      expect_box(*b, x, c.top, x + 1, c.top + c.tall);
    }
    paint(c.top, c.tall, x, 255);
  }
  // Ink at several heights at once: the box spans them all.
  for (uint32_t y : {3u, 600u, 1100u, 2040u}) paint(y, m, y % 1000, 0);
  auto all = client::geometry::detect_content_bounds_rgba(px, w, h);
  ASSERT_TRUE(all);
  expect_box(*all, 3, 3, 601, 2040 + m);
}

// A job renders from the bytes it is lent, the same buffer as the document's, never a copy of
// them: while it draws, the buffer has the caller and the job's document as holders; once the job
// is over, the caller alone.
TEST(PdfLoaderMemory, AJobRendersFromTheLentBytes) {
  const base::SharedBytes bytes(read_file(fixture("score-20.pdf")));
  auto [tx, rx] = make_load_channel();
  std::vector<long> holders;
  RepaintFn repaint = [&] { holders.push_back(bytes.shared().use_count()); };
  ASSERT_TRUE(load_pdf_streaming(bytes, tx, repaint, false, page_cell(0), 0.1f));
  ASSERT_FALSE(holders.empty());
  for (long h : holders) EXPECT_EQ(h, 2);
  EXPECT_EQ(bytes.shared().use_count(), 1);
}
