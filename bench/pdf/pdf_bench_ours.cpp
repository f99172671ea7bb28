// The page loader bench's side of ours: the loader as the application starts and drains it (see
// pdf_bench.cpp).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "bench/pdf/pdf_bench_sides.hpp"
#include "bench/support/measure.hpp"
#include "client/src/pdf/loader.hpp"

using namespace client::pdf;
using bench::Clock;

namespace pdf_bench {

namespace {

// The frame's side of a load: the window sleeps until the worker asks for a repaint, and each
// frame then takes every message queued with non-blocking receives. A message that comes without
// a repaint request (the content bounds after their page image) waits for the next frame, as in
// the window, instead of waking the receiving thread once more. Shared with the job's repaint
// request, which the job may keep past the run that made it.
class FrameDrain : public std::enable_shared_from_this<FrameDrain> {
 public:
  // The repaint request the job is given; `also` runs first, on the worker.
  RepaintFn repaint(std::function<void()> also = {}) {
    return [self = shared_from_this(), also = std::move(also)] {
      if (also) also();
      {
        std::lock_guard<std::mutex> lock(self->mutex_);
        ++self->asked_;
      }
      self->asked_cv_.notify_one();
    };
  }
  // Waits for the next frame: a repaint request, or a frame's time when none comes (a worker that
  // ended without one is then seen as gone by the next receive).
  void next_frame() {
    std::unique_lock<std::mutex> lock(mutex_);
    asked_cv_.wait_for(lock, std::chrono::milliseconds(16), [&] { return asked_ != seen_; });
    seen_ = asked_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable asked_cv_;
  uint64_t asked_ = 0, seen_ = 0;
};

}  // namespace

// Until the first page image is out; the job is then cancelled by dropping the receiver, and
// waited for (untimed) so that the next run finds the engine free.
int ours_first_page(const base::SharedBytes& bytes, float scale, FirstImage* first) {
  auto cell = std::make_shared<std::atomic<uint32_t>>(0);
  auto frame = std::make_shared<FrameDrain>();
  std::function<void()> at_image;
  if (first)
    // The first request for a frame made once an image is out: the sizes may come with it, or
    // alone before it when the page takes long to draw.
    at_image = [first, before = page_images_sent()] {
      if (page_images_sent() > before && first->repaints++ == 0) {
        first->at = Clock::now();
        first->cpu = bench::cpu_ms();
      }
    };
  // As the board starts a document: with the pages it wants, so that the first page goes out
  // before its content bounds are measured.
  auto rx = start_pdf_load(bytes, frame->repaint(std::move(at_image)), true, cell, scale, LoadKind::Document,
                           std::make_shared<PageWants>());
  for (;;) {
    frame->next_frame();
    for (auto m = rx.try_recv(); !m.is_empty(); m = rx.try_recv()) {
      if (m.is_disconnected() || std::holds_alternative<Error>(*m) || std::holds_alternative<Done>(*m)) return 0;
      if (std::holds_alternative<PageImage>(*m)) return 1;
    }
  }
}

void wait_engine_free() {
  while (engine_lock_held()) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// Every page, each image dropped as soon as it is received, drained frame by frame as the window
// drains it.
int ours_all_pages(const base::SharedBytes& bytes, float scale, Drawn* drained) {
  auto cell = std::make_shared<std::atomic<uint32_t>>(0);
  auto frame = std::make_shared<FrameDrain>();
  auto rx = start_pdf_load(bytes, frame->repaint(), true, cell, scale, LoadKind::Document);
  int images = 0;
  for (;;) {
    frame->next_frame();
    for (auto m = rx.try_recv(); !m.is_empty(); m = rx.try_recv()) {
      if (m.is_disconnected() || std::holds_alternative<Error>(*m)) return images;
      if (std::holds_alternative<Done>(*m)) {
        if (drained) {  // before the receiver goes: that is the job's ending
          drained->at = Clock::now();
          drained->cpu = bench::cpu_ms();
        }
        return images;
      }
      images += std::holds_alternative<PageImage>(*m);
    }
  }
}

// Every page drained slowly: one message taken every `gap_ms`, for the memory held meanwhile.
int ours_all_pages_slowly(const base::SharedBytes& bytes, float scale, int gap_ms) {
  auto cell = std::make_shared<std::atomic<uint32_t>>(0);
  auto rx = start_pdf_load(bytes, nullptr, true, cell, scale, LoadKind::Document);
  int images = 0;
  while (auto m = rx.recv()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
    images += std::holds_alternative<PageImage>(*m);
    if (std::holds_alternative<Error>(*m) || std::holds_alternative<Done>(*m)) break;
  }
  return images;
}

// The loader's job run on this thread up to its first page image and stopped there (the receiver
// is dropped as the image is out), so that a profiler sees that work alone, not the start of the
// next page a real job goes on to. With the pages wanted, as ours_first_page starts it.
int ours_first_page_here(const base::SharedBytes& bytes, float scale) {
  auto [tx, rx] = make_load_channel();
  std::optional<LoadReceiver> receiver(std::move(rx));
  bool image = false;
  auto cell = std::make_shared<std::atomic<uint32_t>>(0);
  const std::uint64_t before = page_images_sent();
  auto r = load_pdf_streaming(
      bytes, tx,
      [&] {
        if (page_images_sent() > before && !image) {
          image = true;
          receiver.reset();
        }
      },
      true, cell, scale, 0, std::make_shared<PageWants>());
  return r && image ? 1 : 0;
}

}  // namespace pdf_bench
