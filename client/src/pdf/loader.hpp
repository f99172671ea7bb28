#pragma once
// The streaming page loader: on a worker thread of its own it turns PDF bytes into page sizes,
// then one RGBA image per page, nearest the page the user looks at first, sent one at a time.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/channel.hpp"
#include "base/src/fields.hpp"
#include "base/src/result.hpp"
#include "base/src/shared_bytes.hpp"
#include "client/src/geometry/geometry.hpp"
#include "client/src/pdf/engine.hpp"

namespace client::pdf {

struct PageSizes {
  std::vector<geometry::PageSize> sizes;  // every page, in page order, in points
  bool repaired = false;                // the file was damaged and read only in part
  TESSALINE_RECORD(PageSizes, sizes, repaired)
};
// One rendered page, handed over to the receiver: the loader keeps nothing of it.
struct PageImage {
  RgbaImage image;
  uint16_t page = 0;
};
struct ContentBounds {
  uint16_t page = 0;
  std::optional<geometry::NormRect> bounds;  // fractions of the rendered image, top-down
  TESSALINE_RECORD(ContentBounds, page, bounds)
};
struct Done {
  TESSALINE_RECORD(Done)
};
struct Error {
  std::string text;
  TESSALINE_RECORD(Error, text)
};

// Variant index is the message number: 0 PageSizes, 1 PageImage, 2 ContentBounds, 3 Done,
// 4 Error.
using PdfLoadMessage = std::variant<PageSizes, PageImage, ContentBounds, Done, Error>;

namespace detail {
// The page images a channel has carried to its receiver and those still in it.
struct ImageCount {
  std::mutex mutex;
  std::condition_variable taken;
  std::size_t queued = 0;
  // Held while the worker asks for a repaint, and by the receiver as it goes: once the receiver
  // is gone no repaint is asked for, so a repaint may refer to what dies with the receiver.
  // Recursive, since a repaint may itself drop the receiver.
  std::recursive_mutex repaint_gate;
  bool receiving = true;
};
}  // namespace detail

class LoadReceiver;

// The worker's end of a load channel. It counts the page images it queues, so that a job can
// wait while the frame has not taken them.
class LoadSender {
 public:
  LoadSender() = default;
  // Queues the message; false when the receiver is gone (the message is dropped).
  bool send(PdfLoadMessage m) const;
  bool connected() const { return tx_.connected(); }
  // Waits until fewer than `limit` page images are queued, at most `timeout`; true when so.
  bool wait_queued_below(std::size_t limit, std::chrono::milliseconds timeout) const;
  // Runs `repaint` (when given) unless the receiver is gone; the receiver's end waits for a
  // repaint running now.
  void repaint(const std::function<void()>& repaint) const;

 private:
  friend std::pair<LoadSender, LoadReceiver> make_load_channel();
  base::Sender<PdfLoadMessage> tx_;
  std::shared_ptr<detail::ImageCount> count_;
};

// The frame's end: the receiving calls of a channel, each page image taken counted off.
class LoadReceiver {
 public:
  LoadReceiver() = default;
  LoadReceiver(LoadReceiver&&) noexcept = default;
  LoadReceiver& operator=(LoadReceiver&& o) noexcept {
    if (this != &o) {
      stop_repaints();
      rx_ = std::move(o.rx_);
      count_ = std::move(o.count_);
    }
    return *this;
  }
  ~LoadReceiver() { stop_repaints(); }
  std::optional<PdfLoadMessage> recv() { return taken(rx_.recv()); }
  base::Received<PdfLoadMessage> try_recv() { return taken(rx_.try_recv()); }

 private:
  friend std::pair<LoadSender, LoadReceiver> make_load_channel();
  template <class R>
  R taken(R r) {
    if (r && count_ && std::holds_alternative<PageImage>(*r)) {
      {
        std::lock_guard<std::mutex> lock(count_->mutex);
        --count_->queued;
      }
      count_->taken.notify_all();
    }
    return r;
  }
  void stop_repaints() noexcept {
    if (!count_) return;
    std::lock_guard<std::recursive_mutex> lock(count_->repaint_gate);
    count_->receiving = false;
  }
  base::Receiver<PdfLoadMessage> rx_;
  std::shared_ptr<detail::ImageCount> count_;
};

// Unbounded: a job's bound on queued images (below) is what holds the worker back.
std::pair<LoadSender, LoadReceiver> make_load_channel();

// Asks the window for another frame; may be empty.
using RepaintFn = std::function<void()>;
// The page the view shows, shared with the worker (read only there).
using CurrentPage = std::shared_ptr<std::atomic<uint32_t>>;

// The longest a job waits for a board that held it back for a frame, and for the first screen
// of a document (the window's first frame also builds the renderer's pixel programs).
inline constexpr std::chrono::milliseconds kHeldBackAtMost{100};
inline constexpr std::chrono::milliseconds kFirstScreenHeldAtMost{1000};

// The pages a board wants drawn, shared by the board and the jobs it starts: the board marks the
// pages it will show soon and lacks (and unmarks those it scrolled away from), a job takes the
// wanted page nearest the current one, draws it and sends it, and the board marks it arrived. A
// page that could not be drawn stays failed, so that it is not asked for over and over.
class PageWants {
 public:
  enum class State : uint8_t { Idle, Wanted, Taken, Failed };
  explicit PageWants(std::size_t pages = 0) : states_(pages, State::Idle) {}
  std::size_t size() const;
  // The job, once it knows the page count, when nobody has sized the wants yet: the pages
  // within `around` of `current` are wanted, those a board opening the document shows first.
  void size_for(std::size_t pages, std::size_t current, std::size_t around);
  State state(std::size_t page) const;
  // The board: an idle page becomes wanted (`yes`), a wanted one idle again (not `yes`); a page
  // taken or failed is left as it is.
  void want(std::size_t page, bool yes);
  // The board: the page's image came (or was dropped): idle.
  void arrived(std::size_t page);
  // The board, when a job ended: pages taken whose image never came are idle again.
  void forget_taken();
  bool any_wanted() const;
  // The job: the wanted page nearest `current` (the lower on a tie), now taken; given `drawn`,
  // only among the pages it marks (those the job has drawn once already).
  std::optional<std::size_t> take_nearest(std::size_t current, const std::vector<uint8_t>* drawn = nullptr);
  // The job, drawing `page` in its own order: a page the board wants is now taken.
  void take(std::size_t page);
  void failed(std::size_t page);
  // The board, for a frame that waits for `page`: once the job has sent that page's image it draws
  // nothing more until the board lets it go on (none), or for `at_most`, so that on one processor
  // the neighbours' drawing does not slow the frame that shows the page.
  // Asked again for the page it holds after, the job goes on holding.
  void hold_back(std::optional<std::size_t> page,
                 std::chrono::milliseconds at_most = kHeldBackAtMost) {
    hold_at_most_.store(at_most.count());
    const std::int64_t after = page ? static_cast<std::int64_t>(*page) : kNotHeld;
    if (after != kNotHeld && hold_.load() == kHolding && held_after_.load() == after) return;
    hold_.store(after);
  }
  // The board, for a frame that turns to a page whose image it has: the job draws nothing more
  // until the board lets it go on (none), or for `at_most`, so that on one processor the
  // neighbours' drawing the turn starts does not slow the frame that shows the page.
  void hold_back_now(std::chrono::milliseconds at_most = kHeldBackAtMost) {
    hold_at_most_.store(at_most.count());
    hold_.store(kHolding);
  }
  // The job: whether it must wait (and for how long at most), and that it sent a page's image.
  bool held_back() const { return hold_.load() == kHolding; }
  std::chrono::milliseconds held_back_at_most() const { return std::chrono::milliseconds(hold_at_most_.load()); }
  void image_sent(std::size_t page) {
    std::int64_t after = static_cast<std::int64_t>(page);
    held_after_.store(after);
    hold_.compare_exchange_strong(after, kHolding);
  }

 private:
  static constexpr std::int64_t kNotHeld = -1, kHolding = -2;
  mutable std::mutex mutex_;
  std::vector<State> states_;
  std::atomic<std::int64_t> hold_{kNotHeld};  // the page to hold back after, or one of the two above
  std::atomic<std::int64_t> held_after_{kNotHeld};  // the page whose image was sent last
  std::atomic<std::int64_t> hold_at_most_{kHeldBackAtMost.count()};  // milliseconds
};

// The pages either side of those in view that keep (or are given) their images.
inline constexpr std::size_t kNeighbourPages = 2;

// Content bounds are measured for this many leading pages.
inline constexpr uint16_t kContentBoundsPages = 30;
// The longer side of a rendered page, at most.
inline constexpr float kMaxRenderSide = 4096;
// Page images a started job may have queued that the frame has not taken; past it the worker
// waits for the drain (unless the receiver is gone, or another job waits for the engine). After
// a large image (kLargeImageBytes or more) the bound is one.
inline constexpr std::size_t kImagesInFlight = 3;
inline constexpr std::size_t kLargeImageBytes = std::size_t{16} << 20;

// The pixel size of a page rendered at `scale` pixels per point, or nothing when the page has no
// area. Width: scale × width, shrunk so that the longer side is at most 4096, truncated, 1..65535;
// height: page height × width / page width, rounded, 1..65535.
std::optional<std::pair<uint32_t, uint32_t>> render_size(geometry::PageSize page, float scale);

// The page to render next: the unrendered page nearest `current`, the lower index on a tie.
std::optional<std::size_t> next_page(const std::vector<uint8_t>& rendered, std::size_t current);

// Which pages a job draws: every page once (a document load, a zoom re-render, a preview), or
// only those a board wants again after it let their images go.
enum class JobPages : uint8_t { Every, WantedOnly };

// One load job, blocking: binds the engine, opens the bytes, sends PageSizes (when asked), then
// ContentBounds (first 30 pages) and PageImage for each page in nearest-first order, then Done.
// A job whose receiver is gone stops at its next page image (the page being drawn is finished,
// its send fails); at the process's end every job stops at once. Returns the engine's error when
// binding or opening failed, having sent nothing; it never sends Error itself. With
// `images_in_flight` above 0 it waits before each page while that many of its images are queued
// (a caller that drains only after the call returns passes 0). Each page is drawn into a bitmap of
// its own, handed over with its image: nothing of it is kept.
//
// Given `wants`, a job that draws every page takes a page the board wants again (one the job drew
// already, whose image the board let go and now shows) before the next page not yet drawn; the
// pages not yet drawn come nearest first, wanted or not. A job of the wanted pages only ends when
// none is left. Page images are unmultiplied RGBA.
//
// Every job opens its own document (and binds its own engine instance) and closes it at its end.
base::Result<void> load_pdf_streaming(base::SharedBytes bytes, const LoadSender& sender, const RepaintFn& repaint,
                                      bool send_sizes, const CurrentPage& current_page, float scale,
                                      std::size_t images_in_flight = 0,
                                      const std::shared_ptr<PageWants>& wants = nullptr,
                                      JobPages pages = JobPages::Every);

// How many page renders the jobs of this process have begun (for tests).
std::uint64_t page_renders_begun();
// How many page images the jobs of this process have sent (for tests and the bench: a request
// for a frame that follows a rise of it carries a page image).
std::uint64_t page_images_sent();

// What started a load, which decides the wording of its error.
enum class LoadKind : uint8_t { Document, ZoomRerender, MergePreview };

// Starts a load on a thread of its own, at most kImagesInFlight images ahead of the drain, and
// returns the receiving end; dropping it stops the job at its next page image. On a binding or opening failure the thread
// sends one Error ("Pdfium Error: " and the description for a document load or a re-render, the description alone for a
// preview) and asks for a repaint.
LoadReceiver start_pdf_load(base::SharedBytes bytes, RepaintFn repaint, bool send_sizes, CurrentPage current_page,
                            float scale, LoadKind kind, std::shared_ptr<PageWants> wants = nullptr,
                            JobPages pages = JobPages::Every);

}  // namespace client::pdf
