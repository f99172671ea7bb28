#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include "base/src/file_bytes.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/pdf/loader.hpp"
#include "pdf_loader_support.hpp"
#include "pdf_test_support.hpp"
#include "tests/support/eventually.hpp"

using namespace client::pdf;
using namespace pdf_loader_test;
using pdf_test::fixture;
using pdf_test::read_file;


TEST(PdfLoaderSize, ScaleCapAndGuards) {
  struct Case {
    PageSize page;
    float scale;
    uint32_t w, h;
  };
  for (auto c : {Case{{612, 792}, 2, 1224, 1584}, Case{{612, 792}, 6, 3165, 4096}, Case{{792, 612}, 6, 4096, 3165},
                 Case{{0.2f, 300}, 1, 1, 1500}, Case{{100, 0.1f}, 1, 100, 1}}) {
    auto s = render_size(c.page, c.scale);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->first, c.w) << c.page.width << "x" << c.page.height << " @" << c.scale;
    EXPECT_EQ(s->second, c.h) << c.page.width << "x" << c.page.height << " @" << c.scale;
  }
  EXPECT_FALSE(render_size({0, 792}, 2));  // no division by a zero width
  EXPECT_FALSE(render_size({612, 0}, 2));
  EXPECT_FALSE(render_size({NAN, 792}, 2));
  EXPECT_FALSE(render_size({612, 792}, 0));
}

TEST(PdfLoaderOrder, NearestFirstLowerOnTies) {
  auto order = [](std::size_t n, std::size_t current) {
    std::vector<uint8_t> done(n, 0);
    std::vector<std::size_t> out;
    while (auto p = next_page(done, current)) {
      done[*p] = 1;
      out.push_back(*p);
    }
    return out;
  };
  EXPECT_EQ(order(10, 5), (std::vector<std::size_t>{5, 4, 6, 3, 7, 2, 8, 1, 9, 0}));
  EXPECT_EQ(order(4, 0), (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(order(4, 99), (std::vector<std::size_t>{3, 2, 1, 0}));
  EXPECT_TRUE(order(0, 0).empty());
}

TEST(PdfLoader, MessagesInOrderForAWholeScore) {
  auto rx = start_pdf_load(read_file(fixture("score-20.pdf")), nullptr, true, page_cell(7), 0.25f, LoadKind::Document);
  auto msgs = drain_until_end(rx);
  ASSERT_FALSE(msgs.empty());
  ASSERT_TRUE(std::holds_alternative<PageSizes>(msgs.front()));
  const auto& sizes = std::get<PageSizes>(msgs.front()).sizes;
  ASSERT_EQ(sizes.size(), 20u);
  EXPECT_NEAR(sizes[0].width, 612, 0.01);
  EXPECT_NEAR(sizes[0].height, 792, 0.01);
  ASSERT_TRUE(std::holds_alternative<Done>(msgs.back()));
  EXPECT_EQ(image_order(msgs),
            (std::vector<uint16_t>{7, 6, 8, 5, 9, 4, 10, 3, 11, 2, 12, 1, 13, 0, 14, 15, 16, 17, 18, 19}));
  // Each image is preceded by its content bounds; every image has its exact size.
  for (std::size_t i = 1; i + 1 < msgs.size(); ++i) {
    if (auto* im = std::get_if<PageImage>(&msgs[i])) {
      auto* cb = std::get_if<ContentBounds>(&msgs[i - 1]);
      ASSERT_NE(cb, nullptr) << "page " << im->page;
      EXPECT_EQ(cb->page, im->page);
      ASSERT_TRUE(cb->bounds) << "an engraved page has ink";
      EXPECT_LT(cb->bounds->left, cb->bounds->right);
      EXPECT_EQ(im->image.width, 153u);
      EXPECT_EQ(im->image.height, 198u);
      EXPECT_EQ(im->image.channels, 4u) << "unmultiplied RGBA";
      EXPECT_EQ(im->image.pixels.size(), 153u * 198u * 4u);
    }
  }
}

// A document's job reads every page's size before it draws any page and sends them all once,
// first: the board lays out every page at its own size from the start, wherever it opens.
TEST(PdfLoader, EveryPagesSizeIsSentOnceBeforeAnyImage) {
  struct Case {
    const char* what;
    std::vector<const char*> parts;
    uint32_t opens_at;
  };
  pdf_test::TempDir dir;
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  for (const auto& c : {Case{"pages of one size", {"etude.pdf", "etude.pdf", "etude.pdf"}, 0},
                        Case{"a smaller page after the first", {"etude.pdf", "etude-cropped.pdf", "etude.pdf"}, 0},
                        Case{"opened further on", {"etude.pdf", "etude-cropped.pdf", "etude-rotated.pdf", "etude.pdf"},
                             1},
                        Case{"opened at the last page", {"etude-cropped.pdf", "etude.pdf"}, 1}}) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> argv = {"qpdf", "--empty", "--pages"};
    for (const char* p : c.parts) argv.push_back(fixture(p).string());
    argv.push_back("--");
    argv.push_back((dir / "mixed.pdf").string());
    ASSERT_EQ(test_support::run_tool(argv).status, 0);
    const auto bytes = read_file(dir / "mixed.pdf");
    std::vector<client::geometry::PageSize> engine_sizes;
    {
      auto engine = bind_pdfium();
      ASSERT_TRUE(engine);
      auto doc = (*engine)->open_document(bytes);
      ASSERT_TRUE(doc);
      for (std::size_t i = 0; i < (*doc)->page_count(); ++i) {
        auto one = (*doc)->page_size(i);
        ASSERT_TRUE(one) << one.error();
        engine_sizes.push_back(*one);
      }
    }
    ASSERT_EQ(engine_sizes.size(), c.parts.size());

    auto [tx, rx] = make_load_channel();
    ASSERT_TRUE(load_pdf_streaming(bytes, tx, nullptr, true, page_cell(c.opens_at), 0.05f));
    std::vector<std::vector<client::geometry::PageSize>> sent;
    std::optional<uint16_t> first_image;
    bool sizes_first = false;
    while (auto m = rx.try_recv()) {
      if (auto* s = std::get_if<PageSizes>(&*m)) {
        sizes_first = sizes_first || (sent.empty() && !first_image);
        sent.push_back(s->sizes);
      }
      if (auto* im = std::get_if<PageImage>(&*m); im && !first_image) first_image = im->page;
    }
    ASSERT_EQ(sent.size(), 1u) << "the sizes are sent once";
    EXPECT_TRUE(sizes_first) << "before any image";
    EXPECT_EQ(first_image, c.opens_at);
    for (std::size_t i = 0; i < engine_sizes.size(); ++i)
      EXPECT_TRUE(sent.front()[i] == engine_sizes[i]) << "page " << i;
  }
}

TEST(PdfLoader, FollowsTheCurrentPageDuringTheJob) {
  auto cell = page_cell(0);
  auto [tx, rx] = make_load_channel();
  std::vector<PdfLoadMessage> seen;
  int images = 0;
  // The repaint handle runs on the worker after each image: move the view to the last page
  // once the first image is out.
  RepaintFn repaint = [&] {
    if (++images == 1) cell->store(19);
  };
  auto r = load_pdf_streaming(read_file(fixture("score-20.pdf")), tx, repaint, false, cell, 0.1f);
  ASSERT_TRUE(r);
  while (auto m = rx.try_recv()) seen.push_back(std::move(*m));
  auto order = image_order(seen);
  ASSERT_EQ(order.size(), 20u);
  EXPECT_EQ(order[0], 0);
  EXPECT_EQ(order[1], 19);  // the next pick follows the new value
  EXPECT_EQ(order[2], 18);
  EXPECT_FALSE(std::holds_alternative<PageSizes>(seen.front()));  // sizes not asked for
}

TEST(PdfLoader, ContentBoundsOnlyForTheFirstThirtyPages) {
  // Sixty copies of a one-page score, loaded at a tiny scale.
  pdf_test::TempDir dir;
  std::vector<std::string> argv = {"qpdf", "--empty", "--pages"};
  for (int i = 0; i < 60; ++i) argv.push_back(fixture("etude.pdf").string());
  argv.push_back("--");
  argv.push_back((dir / "sixty.pdf").string());
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  ASSERT_EQ(test_support::run_tool(argv).status, 0);
  auto [tx, rx] = make_load_channel();
  ASSERT_TRUE(load_pdf_streaming(read_file(dir / "sixty.pdf"), tx, nullptr, true, page_cell(0), 0.05f));
  int bounds = 0, images = 0;
  while (auto m = rx.try_recv()) {
    if (auto* cb = std::get_if<ContentBounds>(&*m)) {
      EXPECT_LT(cb->page, 30);
      ++bounds;
    }
    if (std::holds_alternative<PageImage>(*m)) ++images;
  }
  EXPECT_EQ(bounds, 30);
  EXPECT_EQ(images, 60);
}

TEST(PdfLoader, DroppedReceiverEndsTheJob) {
  auto cell = page_cell(0);
  auto [tx, rx] = make_load_channel();
  auto rx_holder = std::make_unique<LoadReceiver>(std::move(rx));
  int images = 0, repaints_after = 0;
  std::uint64_t renders_at_drop = 0;
  RepaintFn repaint = [&] {
    // After the second page image has been sent the view goes away.
    if (rx_holder) {
      while (auto m = rx_holder->try_recv())
        if (std::holds_alternative<PageImage>(*m)) ++images;
      if (images >= 2) {
        rx_holder.reset();
        renders_at_drop = page_renders_begun();
      }
    } else {
      ++repaints_after;
    }
  };
  const std::uint64_t renders_before = page_renders_begun();
  auto r = load_pdf_streaming(read_file(fixture("score-20.pdf")), tx, repaint, true, cell, 0.1f);
  ASSERT_TRUE(r);  // not an error: the job simply stops
  EXPECT_EQ(images, 2);
  EXPECT_EQ(renders_at_drop - renders_before, 2u);
  // The job draws its next page, whose image finds nobody, and stops: no page of the twenty
  // after it is begun, and nobody is asked for a frame.
  EXPECT_EQ(page_renders_begun() - renders_at_drop, 1u);
  EXPECT_EQ(repaints_after, 0);
  EXPECT_FALSE(tx.send(Done{}));
}

// A job on its own thread whose receiver is dropped while it runs: once the receiver is gone the
// repaint (which may refer to what went with the receiver, a frame's state on its stack) is never
// run again, whatever the worker was doing at that moment. The job's end is seen when the last
// copy of its repaint goes: it goes with the job.
TEST(PdfLoader, NoRepaintOnceTheReceiverIsGone) {
  struct EndSignal {
    std::promise<void> ended;
    ~EndSignal() { ended.set_value(); }
  };
  for (int drop_after : {1, 2, 3}) {
    std::atomic<int> repaints{0}, late{0};
    std::atomic<bool> gone{false};
    auto signal = std::make_shared<EndSignal>();
    std::future<void> job_ended = signal->ended.get_future();
    auto rx = std::make_unique<LoadReceiver>(start_pdf_load(
        read_file(fixture("score-20.pdf")),
        [&, signal = std::move(signal)] {
          ++repaints;
          if (gone) ++late;
        },
        true, page_cell(0), 0.2f, LoadKind::Document));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (repaints < drop_after && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    rx.reset();
    gone = true;
    // The job ends at its next page, well before the twentieth.
    ASSERT_EQ(job_ended.wait_until(deadline), std::future_status::ready) << "dropped after " << drop_after;
    EXPECT_GE(repaints.load(), drop_after);
    EXPECT_EQ(late.load(), 0) << "dropped after " << drop_after;
  }
}

// The sizes ask for a frame of their own before any image (the board lays out its placeholders
// from them); after that every request for a frame finds one page image to show, and the end of a
// job without wants goes with its last image.
TEST(PdfLoaderFrames, TheSizesEachImageAndTheEndAskAFrameOfTheirOwn) {
  struct Case {
    const char* name;
    bool sizes, wants;
    std::size_t images;
    std::vector<std::size_t> first;  // the message numbers the first image's frame finds
  };
  const std::size_t kSizes = 0, kImage = 1, kBounds = 2, kDone = 3;
  for (const auto& c : {Case{"score-20.pdf", true, false, 20, {kBounds, kImage}},
                        Case{"score-20.pdf", false, false, 20, {kBounds, kImage}},
                        Case{"etude.pdf", true, false, 1, {kBounds, kImage}},
                        Case{"score-20.pdf", true, true, 20, {kBounds, kImage}}}) {
    SCOPED_TRACE(std::string(c.name) + (c.sizes ? " with sizes" : "") + (c.wants ? " with wants" : ""));
    auto [tx, rx] = make_load_channel();
    std::vector<std::vector<std::size_t>> frames;
    RepaintFn repaint = [&] {
      std::vector<std::size_t> found;
      while (auto m = rx.try_recv()) found.push_back(m->index());
      frames.push_back(found);
    };
    const std::uint64_t sent_before = page_images_sent();
    ASSERT_TRUE(load_pdf_streaming(read_file(fixture(c.name)), tx, repaint, c.sizes, page_cell(0), 0.1f, 0,
                                   c.wants ? std::make_shared<PageWants>() : nullptr));
    EXPECT_EQ(page_images_sent() - sent_before, c.images);
    if (c.sizes) {
      ASSERT_FALSE(frames.empty());
      EXPECT_EQ(frames.front(), std::vector<std::size_t>{kSizes}) << "the sizes ask for their frame at once";
      frames.erase(frames.begin());
    }
    ASSERT_FALSE(frames.empty());
    if (frames.front() != c.first) ADD_FAILURE() << "the first image's frame finds " << ::testing::PrintToString(frames.front());
    for (const auto& f : frames)
      EXPECT_TRUE(std::count(f.begin(), f.end(), kImage) == 1 || f.back() == kDone)
          << "a frame finds " << ::testing::PrintToString(f);
    EXPECT_EQ(frames.size(), c.images + 1) << "one frame a page image, then one for the end";
    EXPECT_EQ(frames.back(), std::vector<std::size_t>{kDone}) << "the end asks a frame after the last image's";
    EXPECT_EQ(frames[frames.size() - 2].back(), kImage);
  }
}

// With the pages a board wants: a document's job draws every page nearest the current one first,
// a page the board wants again (its image was let go) before the next page not yet drawn; a job
// of the wanted pages only draws those, nearest the current page first.
TEST(PdfLoader, EveryPageIsDrawnAndWantedPagesAloneByARefill) {
  const auto bytes = read_file(fixture("score-20.pdf"));
  {
    auto wants = std::make_shared<PageWants>();
    auto [tx, rx] = make_load_channel();
    ASSERT_TRUE(load_pdf_streaming(bytes, tx, nullptr, true, page_cell(5), 0.1f, 0, wants));
    auto msgs = drain_until_end(rx);
    EXPECT_EQ(image_order(msgs),
              (std::vector<uint16_t>{5, 4, 6, 3, 7, 2, 8, 1, 9, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    int bounds = 0;
    for (const auto& m : msgs) bounds += std::holds_alternative<ContentBounds>(m);
    EXPECT_EQ(bounds, 20) << "every page of twenty is measured";
    EXPECT_EQ(wants->size(), 20u);
    EXPECT_TRUE(std::holds_alternative<Done>(msgs.back()));
  }
  {
    // The board wants page 5 again once the job has drawn it and the two after: it comes next.
    auto wants = std::make_shared<PageWants>(20);
    auto [tx, rx] = make_load_channel();
    std::vector<uint16_t> order;
    RepaintFn repaint = [&, asked = false]() mutable {
      while (auto m = rx.try_recv())
        if (auto* im = std::get_if<PageImage>(&*m)) {
          order.push_back(im->page);
          wants->arrived(im->page);
        }
      if (!asked && order.size() == 3) {
        wants->want(5, true);
        asked = true;
      }
    };
    ASSERT_TRUE(load_pdf_streaming(bytes, tx, repaint, false, page_cell(5), 0.1f, 0, wants));
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<uint16_t>(order.begin(), order.begin() + 4), (std::vector<uint16_t>{5, 4, 6, 5}));
    EXPECT_EQ(order.size(), 21u) << "every page once, and page 5 again";
  }
  {
    // Pages the board wants that the job has not drawn yet keep their place in the order of
    // nearness: the view of pages 8 to 12 around a current page 5 (a tall window scrolled on) and a
    // re-render of the pages held, neither drawing its wanted pages before the nearer ones.
    for (const bool sizes : {true, false}) {
      SCOPED_TRACE(sizes ? "a document's load" : "a re-render");
      auto wants = std::make_shared<PageWants>(20);
      for (std::size_t p = 8; p <= 12; ++p) wants->want(p, true);
      auto [tx, rx] = make_load_channel();
      ASSERT_TRUE(load_pdf_streaming(bytes, tx, nullptr, sizes, page_cell(5), 0.1f, 0, wants));
      auto msgs = drain_until_end(rx);
      EXPECT_EQ(image_order(msgs),
                (std::vector<uint16_t>{5, 4, 6, 3, 7, 2, 8, 1, 9, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
      for (std::size_t p = 8; p <= 12; ++p)
        EXPECT_EQ(wants->state(p), PageWants::State::Taken) << "page " << p << " was drawn for the board";
    }
  }
  {
    auto wants = std::make_shared<PageWants>(20);
    for (std::size_t p : {7, 12, 19}) wants->want(p, true);
    wants->want(19, false);  // the view left it
    auto [tx, rx] = make_load_channel();
    ASSERT_TRUE(
        load_pdf_streaming(bytes, tx, nullptr, false, page_cell(10), 0.1f, 0, wants, JobPages::WantedOnly));
    auto msgs = drain_until_end(rx);
    EXPECT_EQ(image_order(msgs), (std::vector<uint16_t>{12, 7}));
    EXPECT_EQ(wants->state(12), PageWants::State::Taken);
    EXPECT_EQ(wants->state(19), PageWants::State::Idle);
    wants->forget_taken();
    EXPECT_EQ(wants->state(12), PageWants::State::Idle);
  }
}

// A job whose receiver goes while it waits for the frame to take its images draws one page more,
// whole, and stops as that page's image finds nobody: no further page is begun.
TEST(PdfLoader, ADroppedReceiverStopsTheJobAtItsNextFinishedPage) {
  struct EndSignal {
    std::promise<void> ended;
    ~EndSignal() { ended.set_value(); }
  };
  auto signal = std::make_shared<EndSignal>();
  std::future<void> job_ended = signal->ended.get_future();
  const std::uint64_t begun = page_renders_begun(), sent = page_images_sent();
  auto rx = std::make_unique<LoadReceiver>(start_pdf_load(read_file(fixture("score-20.pdf")),
                                                          [signal = std::move(signal)] {}, true, page_cell(0), 0.1f,
                                                          LoadKind::Document));
  // Nothing drains: the job queues its bound of images and waits.
  ASSERT_TRUE(test_support::eventually([&] { return page_images_sent() - sent == kImagesInFlight; }));
  EXPECT_EQ(page_renders_begun() - begun, kImagesInFlight);
  rx.reset();
  ASSERT_EQ(job_ended.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(page_renders_begun() - begun, kImagesInFlight + 1) << "the next page is drawn";
  EXPECT_EQ(page_images_sent() - sent, kImagesInFlight) << "and finds no receiver";
}

// Every job opens its own document and closes it at its end, the engine's lock with it: a second
// job on the same bytes opens the document again and draws the same pixels, and once a job has
// returned no document of the engine is open and nothing holds the job's bytes. A job that sends
// no sizes (a re-render) sizes each page it draws as the one that sends them does.
TEST(PdfLoaderJobs, EveryJobOpensItsOwnDocumentAndClosesItAtItsEnd) {
  ASSERT_TRUE(test_support::eventually([] { return documents_open() == 0; })) << "a job of an earlier test";
  const base::SharedBytes bytes(read_file(fixture("score-20.pdf")));
  auto job = [&](std::size_t page, bool send_sizes) {
    auto wants = std::make_shared<PageWants>(send_sizes ? 0 : 20);
    if (!send_sizes) wants->want(page, true);
    auto [tx, rx] = make_load_channel();
    const std::uint64_t opened = shared_documents_opened();
    EXPECT_TRUE(load_pdf_streaming(bytes, tx, nullptr, send_sizes, page_cell(page), 0.3f, 0, wants));
    EXPECT_EQ(shared_documents_opened() - opened, 1u) << "the job opens its own document";
    EXPECT_EQ(documents_open(), 0u) << "and closes it as it returns";
    EXPECT_FALSE(engine_lock_held()) << "the engine's lock goes with the job";
    EXPECT_EQ(bytes.shared().use_count(), 1) << "nothing the job made still holds its bytes";
    std::optional<RgbaImage> image;
    for (auto& m : drain_until_end(rx))
      if (auto* im = std::get_if<PageImage>(&m); im && im->page == page) image = std::move(im->image);
    EXPECT_TRUE(image);
    return image.value_or(RgbaImage{});
  };
  const RgbaImage sized = job(12, true);
  const RgbaImage again = job(12, false);
  EXPECT_EQ(again.width, sized.width);
  EXPECT_EQ(again.height, sized.height);
  EXPECT_TRUE(again.pixels == sized.pixels) << "a page drawn by a job of its own is the page";
}

// The check an opening makes opens the file without reading it whole and closes its document
// again: nothing is left open for the load that follows, which opens its own. A damaged file fails
// the check and leaves nothing open either.
TEST(PdfLoaderJobs, TheCheckBeforeALoadLeavesNothingOpen) {
  ASSERT_TRUE(test_support::eventually([] { return documents_open() == 0; })) << "a job of an earlier test";
  auto file = base::LateFileBytes::open(fixture("score-20.pdf"));
  ASSERT_TRUE(file);
  const base::SharedBytes bytes = base::SharedBytes::of_file(file);
  ASSERT_TRUE(check_opens_document(bytes));
  EXPECT_EQ(documents_open(), 0u);
  EXPECT_FALSE(engine_lock_held());
  EXPECT_FALSE(file->read()) << "the check opens the file, it does not read it";
  const std::uint64_t opened = shared_documents_opened();
  auto [tx, rx] = make_load_channel();
  EXPECT_TRUE(load_pdf_streaming(bytes, tx, nullptr, true, page_cell(0), 0.05f));
  EXPECT_EQ(shared_documents_opened() - opened, 1u) << "the load opens its own document";
  std::size_t images = 0;
  for (auto& m : drain_until_end(rx)) images += std::holds_alternative<PageImage>(m) ? 1 : 0;
  EXPECT_EQ(images, 20u);
  const base::SharedBytes cut(std::vector<uint8_t>{'%', 'P', 'D', 'F'});
  EXPECT_FALSE(check_opens_document(cut));
  EXPECT_EQ(documents_open(), 0u);
}

// The board's hold on a job: it starts once the page it names is sent, keeps its limit, is kept
// when the board names that page again while the job holds (a frame that has not taken the image
// yet), and ends when the board names none or another page.
TEST(PdfLoaderHold, HeldAfterThePageSentUntilTheBoardLetsGo) {
  using namespace std::chrono_literals;
  struct Step {
    const char* what;
    std::function<void(PageWants&)> act;
    bool held;
  };
  const std::vector<Step> steps = {
      {"asked to hold after page 0, before it is sent", [](PageWants& w) { w.hold_back(0, 1000ms); }, false},
      {"another page sent", [](PageWants& w) { w.image_sent(3); }, false},
      {"page 0 sent", [](PageWants& w) { w.image_sent(0); }, true},
      {"page 0 asked for again", [](PageWants& w) { w.hold_back(0); }, true},
      {"let go", [](PageWants& w) { w.hold_back(std::nullopt); }, false},
      {"page 0 sent again after the hold ended", [](PageWants& w) { w.image_sent(0); }, false},
      {"a hold after page 5, sent", [](PageWants& w) { w.hold_back(5), w.image_sent(5); }, true},
      {"another page asked for", [](PageWants& w) { w.hold_back(6); }, false},
  };
  PageWants wants(10);
  for (const Step& step : steps) {
    step.act(wants);
    EXPECT_EQ(wants.held_back(), step.held) << step.what;
  }
  wants.hold_back(1, 1000ms);
  EXPECT_EQ(wants.held_back_at_most(), 1000ms);
  wants.hold_back(1);
  EXPECT_EQ(wants.held_back_at_most(), kHeldBackAtMost);
}

TEST(PdfLoader, EmptyDocumentSendsEmptySizesThenDone) {
  auto rx = start_pdf_load(read_file(fixture("no-pages.pdf")), nullptr, true, page_cell(0), 2, LoadKind::Document);
  auto msgs = drain_until_end(rx);
  ASSERT_EQ(msgs.size(), 2u);
  ASSERT_TRUE(std::holds_alternative<PageSizes>(msgs[0]));
  EXPECT_TRUE(std::get<PageSizes>(msgs[0]).sizes.empty());
  EXPECT_TRUE(std::holds_alternative<Done>(msgs[1]));
}

TEST(PdfLoader, UnreadableInputGivesExactlyOneError) {
  std::vector<uint8_t> zip = {'P', 'K', 3, 4};
  zip.resize(1000, 0);
  struct Case {
    std::vector<uint8_t> bytes;
    LoadKind kind;
    const char* prefix;
  };
  std::vector<Case> cases;
  // The words the user reads, kept as they have always been.
  cases.push_back({{}, LoadKind::Document, "Pdfium Error: "});
  cases.push_back({zip, LoadKind::ZoomRerender, "Pdfium Error: "});
  cases.push_back({zip, LoadKind::MergePreview, ""});
  for (auto& c : cases) {
    std::atomic<int> repaints{0};
    auto rx = start_pdf_load(
        c.bytes, [&] { ++repaints; }, true, page_cell(0), 2, c.kind);
    auto msgs = drain_until_end(rx);
    ASSERT_EQ(msgs.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<Error>(msgs[0]));
    const std::string& text = std::get<Error>(msgs[0]).text;
    EXPECT_EQ(text.rfind(c.prefix, 0), 0u) << text;
    if (c.kind == LoadKind::MergePreview) {
      EXPECT_NE(text.rfind("Pdfium Error: ", 0), 0u);
    }
    EXPECT_GT(text.size(), std::string(c.prefix).size());
    // Nothing follows the error: the worker asks for its repaint and goes.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto next = rx.try_recv();
    while (next.is_empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      next = rx.try_recv();
    }
    EXPECT_TRUE(next.is_disconnected());
    EXPECT_EQ(repaints.load(), 1);
  }
}

// Each load runs on a thread started for that one load: loads one after the other, each started
// once the last has ended and let the engine go, never share a thread (told apart by the kernel's
// thread ids, which a process that lives this long does not hand out twice), nor run on the
// starter's.
TEST(PdfLoader, EachLoadRunsOnAThreadOfItsOwn) {
  const long here = static_cast<long>(::syscall(SYS_gettid));
  std::vector<long> ran_on;
  for (int i = 0; i < 3; ++i) {
    auto tid = std::make_shared<std::atomic<long>>(0);
    auto rx = start_pdf_load(read_file(fixture("etude.pdf")), [tid] { *tid = static_cast<long>(::syscall(SYS_gettid)); },
                             false, page_cell(0), 0.1f, LoadKind::ZoomRerender);
    const auto msgs = drain_until_end(rx);
    ASSERT_FALSE(msgs.empty());
    ASSERT_TRUE(std::holds_alternative<Done>(msgs.back()));
    ASSERT_TRUE(test_support::eventually([] { return !engine_lock_held(); }));
    ran_on.push_back(tid->load());
  }
  for (long t : ran_on) EXPECT_NE(t, here);
  EXPECT_NE(ran_on[0], ran_on[1]);
  EXPECT_NE(ran_on[1], ran_on[2]);
  EXPECT_NE(ran_on[0], ran_on[2]);
}

TEST(PdfLoader, SecondLoadWaitsForTheFirst) {
  auto [tx1, rx1] = make_load_channel();
  std::atomic<bool> first_done{false};
  std::atomic<bool> second_rendered_before_first_done{false};
  std::thread a([&, tx = std::move(tx1)] {
    (void)load_pdf_streaming(read_file(fixture("score-20.pdf")), tx, nullptr, false, page_cell(0), 0.3f);
    first_done = true;
  });
  // Give the first job time to take the engine.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!engine_lock_held() && !first_done.load() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  auto [tx2, rx2] = make_load_channel();
  // The first job sends its end while it still holds the engine, so the end is in its channel
  // before the second job can render. Its thread marks first_done only after the engine is free,
  // so that flag could still be false, on a loaded machine, when the second job's pages arrive.
  bool first_ended = false;
  RepaintFn repaint = [&] {
    while (auto m = rx1.try_recv())
      if (std::holds_alternative<Done>(*m)) first_ended = true;
    if (!first_ended) second_rendered_before_first_done = true;
  };
  ASSERT_TRUE(load_pdf_streaming(read_file(fixture("etude.pdf")), tx2, repaint, false, page_cell(0), 0.3f));
  a.join();
  EXPECT_FALSE(second_rendered_before_first_done.load());
}

// The loader's pixels against mutool's rendering of the same page at the same resolution.
TEST(PdfLoaderReference, PixelsMatchMutoolDraw) {
  ASSERT_TRUE(test_support::require_tool("mutool"));
  pdf_test::TempDir dir;
  // transparency-group.pdf: a page group (isolated, knockout) with multiplied and differenced
  // fills, drawn without alpha as well.
  for (const char* name : {"etude.pdf", "etude-rotated.pdf", "etude-cropped.pdf", "transparency-group.pdf"}) {
    auto [tx, rx] = make_load_channel();
    ASSERT_TRUE(load_pdf_streaming(read_file(fixture(name)), tx, nullptr, false, page_cell(0), 1.0f));
    std::optional<PageImage> img;
    while (auto m = rx.try_recv())
      if (auto* im = std::get_if<PageImage>(&*m)) img = std::move(*im);
    ASSERT_TRUE(img) << name;
    auto out = (dir / "ref.ppm").string();
    ASSERT_EQ(
        test_support::run_tool({"mutool", "draw", "-q", "-r", "72", "-o", out, fixture(name).string(), "1"}).status, 0);
    auto ref = pdf_test::read_pnm(out);
    ASSERT_TRUE(ref);
    EXPECT_NEAR(double(ref->width), double(img->image.width), 1) << name;
    EXPECT_NEAR(double(ref->height), double(img->image.height), 1) << name;
    const uint32_t w = std::min(ref->width, img->image.width), h = std::min(ref->height, img->image.height);
    ASSERT_EQ(img->image.channels, 4u) << name << ": unmultiplied RGBA";
    double diff = 0;
    uint64_t ink_ours = 0, ink_ref = 0, see_through = 0;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        see_through += img->image.pixels[(std::size_t{y} * img->image.width + x) * 4 + 3] != 255;
        for (int k = 0; k < 3; ++k) {
          int a = img->image.pixels[(std::size_t{y} * img->image.width + x) * 4 + k];
          int b = ref->rgb[(std::size_t{y} * ref->width + x) * 3 + k];
          diff += std::abs(a - b);
          ink_ours += a < 128;
          ink_ref += b < 128;
        }
      }
    diff /= double(w) * h * 3;
    EXPECT_LT(diff, 1.5) << name << ": mean difference per channel";
    EXPECT_GT(ink_ref, 1000u) << name;
    EXPECT_NEAR(double(ink_ours), double(ink_ref), 0.03 * ink_ref) << name;
    EXPECT_EQ(see_through, 0u) << name << ": opaque wherever the page is drawn over its white";
    EXPECT_LT(diff, 0.01) << name << ": the colours mutool draws without alpha";
  }
}

// Content bounds of the rendered page against ghostscript's bounding box of the same page.
TEST(PdfLoaderReference, ContentBoundsMatchGhostscriptBbox) {
  ASSERT_TRUE(test_support::require_tool("gs"));
  // The bbox device reports on standard error as "%%HiResBoundingBox: x0 y0 x1 y1".
  auto rr = test_support::run_tool(
      {"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox", fixture("etude.pdf").string()});
  ASSERT_EQ(rr.status, 0);
  const std::string& s = rr.err;
  auto at = s.find("%%HiResBoundingBox:");
  ASSERT_NE(at, std::string::npos) << s;
  float x0, y0, x1, y1;
  ASSERT_EQ(std::sscanf(s.c_str() + at, "%%%%HiResBoundingBox: %f %f %f %f", &x0, &y0, &x1, &y1), 4);

  auto [tx, rx] = make_load_channel();
  ASSERT_TRUE(load_pdf_streaming(read_file(fixture("etude.pdf")), tx, nullptr, false, page_cell(0), 2.0f));
  std::optional<client::geometry::NormRect> bounds;
  while (auto m = rx.try_recv())
    if (auto* cb = std::get_if<ContentBounds>(&*m)) bounds = cb->bounds;
  ASSERT_TRUE(bounds);
  // gs measures in points from the bottom-left corner.
  const double tol = 4.0 / 612;  // a few points: our thin-speck filter and anti-aliasing
  EXPECT_NEAR(bounds->left, x0 / 612, tol);
  EXPECT_NEAR(bounds->right, x1 / 612, tol);
  EXPECT_NEAR(bounds->top, (792 - y1) / 792, 4.0 / 792);
  EXPECT_NEAR(bounds->bottom, (792 - y0) / 792, 4.0 / 792);
}

TEST(PdfLoader, DamagedFileEndsWithoutHanging) {
  // The file cut at a third: the engine repairs what it can. Either way the job ends with Done or
  // with one Error, and never sends an image of a page it did not size.
  auto rx =
      start_pdf_load(read_file(fixture("etude-truncated.pdf")), nullptr, true, page_cell(0), 1, LoadKind::Document);
  auto msgs = drain_until_end(rx);
  ASSERT_FALSE(msgs.empty());
  const bool ended = std::holds_alternative<Done>(msgs.back()) || std::holds_alternative<Error>(msgs.back());
  EXPECT_TRUE(ended);
  std::size_t sized = 0;
  if (auto* s = std::get_if<PageSizes>(&msgs.front())) sized = s->sizes.size();
  for (const auto& m : msgs)
    if (auto* im = std::get_if<PageImage>(&m)) {
      EXPECT_LT(im->page, sized);
    }
}

// A file the engine had to rebuild to read says so with its sizes; an intact one does not.
TEST(PdfLoader, TheSizesSayWhetherTheFileWasRecoveredInPart) {
  struct Case {
    const char* name;
    bool repaired;
  };
  for (const Case c : {Case{"etude.pdf", false}, Case{"etude-truncated.pdf", true}, Case{"score-20.pdf", false}}) {
    SCOPED_TRACE(c.name);
    auto rx = start_pdf_load(read_file(fixture(c.name)), nullptr, true, page_cell(0), 0.1f, LoadKind::Document);
    auto msgs = drain_until_end(rx);
    ASSERT_FALSE(msgs.empty());
    auto* sizes = std::get_if<PageSizes>(&msgs.front());
    ASSERT_NE(sizes, nullptr) << "the cut file still opens with the pages recovered";
    EXPECT_FALSE(sizes->sizes.empty());
    EXPECT_EQ(sizes->repaired, c.repaired);
  }
}

TEST(PdfLoader, ANarrowPageStillRendersOnePixelWide) {
  // 1.5 × 300 points at half a pixel per point: 0.75 pixels wide. (The engine takes any media box
  // narrower than a point as broken, so the page itself is wider.)
  auto pdf = generate_blank_pdf(BlankPdfSpec{1, 1.5f, 300, PageColor{0, 0, 0}});
  ASSERT_TRUE(std::holds_alternative<std::vector<uint8_t>>(pdf));
  auto [tx, rx] = make_load_channel();
  ASSERT_TRUE(load_pdf_streaming(std::get<std::vector<uint8_t>>(pdf), tx, nullptr, true, page_cell(0), 0.5f));
  std::optional<PageImage> img;
  while (auto m = rx.try_recv())
    if (auto* im = std::get_if<PageImage>(&*m)) img = std::move(*im);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->image.width, 1u);
  EXPECT_EQ(img->image.height, 200u);         // page height × width / page width
  EXPECT_LT(img->image.pixels[100 * 3], 60);  // the black page, stretched to its one column
}
