#include "client/src/pdf/loader.hpp"

#include "client/src/pdf/open_keeping.hpp"
#include "base/src/freed_memory.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace client::pdf {

std::pair<LoadSender, LoadReceiver> make_load_channel() {
  auto [tx, rx] = base::channel<PdfLoadMessage>();
  auto count = std::make_shared<detail::ImageCount>();
  std::pair<LoadSender, LoadReceiver> out;
  out.first.tx_ = std::move(tx);
  out.first.count_ = count;
  out.second.rx_ = std::move(rx);
  out.second.count_ = std::move(count);
  return out;
}

bool LoadSender::send(PdfLoadMessage m) const {
  const bool image = std::holds_alternative<PageImage>(m);
  if (image && count_) {
    std::lock_guard<std::mutex> lock(count_->mutex);
    ++count_->queued;
  }
  if (tx_.send(std::move(m))) return true;
  if (image && count_) {
    std::lock_guard<std::mutex> lock(count_->mutex);
    --count_->queued;
  }
  return false;
}

bool LoadSender::wait_queued_below(std::size_t limit, std::chrono::milliseconds timeout) const {
  if (!count_) return true;
  std::unique_lock<std::mutex> lock(count_->mutex);
  return count_->taken.wait_for(lock, timeout, [&] { return count_->queued < limit; });
}

void LoadSender::repaint(const std::function<void()>& repaint) const {
  if (!repaint) return;
  if (!count_) {
    if (tx_.connected()) repaint();
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(count_->repaint_gate);
  if (count_->receiving) repaint();
}

std::size_t PageWants::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return states_.size();
}

void PageWants::size_for(std::size_t pages, std::size_t current, std::size_t around) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!states_.empty() || pages == 0) return;
  states_.assign(pages, State::Idle);
  current = std::min(current, pages - 1);
  for (std::size_t i = current > around ? current - around : 0; i < pages && i <= current + around; ++i)
    states_[i] = State::Wanted;
}

PageWants::State PageWants::state(std::size_t page) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return page < states_.size() ? states_[page] : State::Idle;
}

void PageWants::want(std::size_t page, bool yes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (page >= states_.size()) return;
  State& s = states_[page];
  if (yes && s == State::Idle) s = State::Wanted;
  if (!yes && s == State::Wanted) s = State::Idle;
}

void PageWants::arrived(std::size_t page) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (page < states_.size()) states_[page] = State::Idle;
}

void PageWants::forget_taken() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (State& s : states_)
    if (s == State::Taken) s = State::Idle;
}

bool PageWants::any_wanted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::find(states_.begin(), states_.end(), State::Wanted) != states_.end();
}

std::optional<std::size_t> PageWants::take_nearest(std::size_t current, const std::vector<uint8_t>* drawn) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::optional<std::size_t> best;
  std::size_t best_d = 0;
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (states_[i] != State::Wanted) continue;
    if (drawn && (i >= drawn->size() || !(*drawn)[i])) continue;
    const std::size_t d = i > current ? i - current : current - i;
    if (!best || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  if (best) states_[*best] = State::Taken;
  return best;
}

void PageWants::take(std::size_t page) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (page < states_.size() && states_[page] == State::Wanted) states_[page] = State::Taken;
}

void PageWants::failed(std::size_t page) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (page < states_.size()) states_[page] = State::Failed;
}

namespace {
std::atomic<std::uint64_t> renders_begun{0};
std::atomic<std::uint64_t> images_sent{0};
// Set when the process ends: every job gives up as if nobody received its pages any more.
std::atomic<bool> g_loads_closing{false};
}  // namespace

std::uint64_t page_renders_begun() { return renders_begun.load(); }
std::uint64_t page_images_sent() { return images_sent.load(); }

std::optional<std::pair<uint32_t, uint32_t>> render_size(geometry::PageSize page, float scale) {
  // A page without a positive, finite size (or a bad scale) cannot be rendered: the division by
  // the page width below would give nonsense.
  if (!(page.width > 0) || !(page.height > 0) || !std::isfinite(page.width) || !std::isfinite(page.height) ||
      !(scale > 0) || !std::isfinite(scale))
    return std::nullopt;
  float w = scale * page.width;
  float h = scale * page.height;
  if (!std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
  if (w > kMaxRenderSide || h > kMaxRenderSide) w *= kMaxRenderSide / std::max(w, h);
  auto width = static_cast<uint32_t>(std::clamp(std::trunc(w), 1.f, 65535.f));
  double hh = std::round(static_cast<double>(page.height) * width / page.width);
  auto height = static_cast<uint32_t>(std::clamp(hh, 1.0, 65535.0));
  return std::pair{width, height};
}

std::optional<std::size_t> next_page(const std::vector<uint8_t>& rendered, std::size_t current) {
  std::optional<std::size_t> best;
  std::size_t best_d = 0;
  for (std::size_t i = 0; i < rendered.size(); ++i) {
    if (rendered[i]) continue;
    std::size_t d = i > current ? i - current : current - i;
    if (d == 0) return i;
    if (!best || d < best_d) {  // scanning upwards, so a tie keeps the lower index
      best = i;
      best_d = d;
    }
  }
  return best;
}

base::Result<void> load_pdf_streaming(base::SharedBytes bytes, const LoadSender& sender, const RepaintFn& repaint,
                                      bool send_sizes, const CurrentPage& current_page, float scale,
                                      std::size_t images_in_flight, const std::shared_ptr<PageWants>& wants,
                                      JobPages pages) {
  // Nobody is asked for a frame once the receiver is gone.
  auto ask_repaint = [&] { sender.repaint(repaint); };
  // The job's own engine instance and document, closed and released as it ends (the document
  // first: it is declared after the engine).
  auto engine = TESSALINE_TRY(bind_pdfium());
  // The document holds the job's shared bytes: a copy would cost fresh memory as large as the file.
  auto doc = TESSALINE_TRY(open_document_keeping(*engine, std::move(bytes)));
  const std::size_t n = std::min<std::size_t>(doc->page_count(), 65535);
  // Every page's size, in points, where it could be read (a page whose size cannot be read is
  // left 0 × 0 and never drawn). A job that does not send the sizes reads each page's as it draws it.
  std::vector<geometry::PageSize> sizes(n);
  std::vector<uint8_t> sized(n, send_sizes ? 1 : 0);
  auto size_of = [&](std::size_t page) {
    if (!sized[page]) {
      sized[page] = 1;
      if (auto one = doc->lone_page_size(page)) sizes[page] = *one;
    }
    return sizes[page];
  };
  // Every page's size is read before any image, and sent for the board to lay out its placeholders
  // from in a frame of their own.
  if (send_sizes) {
    auto read = doc->page_sizes();
    for (std::size_t i = 0; i < n && i < read.size(); ++i)
      if (read[i]) sizes[i] = *read[i];
    if (sender.send(PageSizes{sizes, repaired(*doc)})) ask_repaint();
  }

  // Nobody will see the pages any more: the receiver is gone, or the process ends.
  auto unwanted = [&sender] { return !sender.connected() || g_loads_closing.load(); };
  // Waits while the frame has not taken as many images as the job may queue; gives up waiting
  // when nobody receives any more, or when another job waits for the engine this one holds (it
  // could be the very thread that should drain).
  std::size_t last_image_bytes = 0;
  auto wait_for_room = [&] {
    if (images_in_flight == 0) return;
    // Large images wait one at a time: each is tens of megabytes, and the next page is painted
    // into the memory of the one before once the frame has taken it.
    const std::size_t limit = last_image_bytes >= kLargeImageBytes ? 1 : images_in_flight;
    while (!sender.wait_queued_below(limit, std::chrono::milliseconds(5)))
      if (unwanted() || engine_lock_wanted()) return;
  };

  if (wants) wants->size_for(n, current_page ? current_page->load() : 0, kNeighbourPages);
  const bool every = pages == JobPages::Every;
  std::vector<uint8_t> rendered(n, every ? 0 : 1);
  std::size_t left = every ? n : 0;  // pages not yet drawn
  // Only the process's end gives up a page being drawn: a job nobody receives any more finishes
  // the page and stops as its image finds no receiver.
  auto stop_check = [] { return g_loads_closing.load(); };
  bool done_sent = false;
  for (;;) {
    wait_for_room();
    if (wants && wants->held_back())
      for (const auto until = std::chrono::steady_clock::now() + wants->held_back_at_most();
           wants->held_back() && !unwanted() && !engine_lock_wanted() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (g_loads_closing.load()) break;
    const std::size_t current = current_page ? current_page->load() : 0;
    // A page drawn before whose image the board let go and wants again comes first (the board
    // shows it white meanwhile); the others in the order of nearness alone.
    std::optional<std::size_t> pick;
    if (wants && (pick = wants->take_nearest(current, &rendered)) && *pick >= n) pick.reset();
    if (!pick && (pick = next_page(rendered, current)) && wants) wants->take(*pick);
    if (!pick) break;
    const std::size_t page = *pick;
    if (!rendered[page]) --left;
    rendered[page] = 1;
    auto size = render_size(size_of(page), scale);
    if (!size) {
      if (wants) wants->failed(page);
      continue;
    }
    // Unmultiplied RGBA, four bytes a pixel (opaque over the page's white).
    const std::size_t image_bytes = std::size_t{size->first} * size->second * 4;
    renders_begun.fetch_add(1);
    // A fresh bitmap for each page: the image made of it is the receiver's alone.
    std::vector<uint8_t> fresh;
    auto image = doc->render_page(page, size->first, size->second, fresh, stop_check);
    if (!image) {
      if (wants) wants->failed(page);
      // What the render had allocated goes back: a long score may give up many.
      base::give_back_freed_memory();
      continue;
    }
    image->pixels.resize(std::size_t{image->width} * image->height * image->channels, 0);
    // A leading page's bounds are measured on the pixels it is sent with and reach the board
    // before its image, so that the page is placed by its content as it first shows.
    if (page < kContentBoundsPages) {
      auto bounds = image->channels == 4
                        ? geometry::detect_content_bounds_rgba(image->pixels, image->width, image->height)
                        : geometry::detect_content_bounds_pixels(image->pixels, image->width, image->height,
                                                               image->channels);
      sender.send(ContentBounds{static_cast<uint16_t>(page), bounds});
    }
    last_image_bytes = image_bytes;
    if (!sender.send(PageImage{std::move(*image), static_cast<uint16_t>(page)})) break;
    images_sent.fetch_add(1, std::memory_order_relaxed);
    if (wants) wants->image_sent(page);
    ask_repaint();
    // The last page: the job's end follows at once, with a frame of its own.
    if (left == 0 && (!wants || !wants->any_wanted())) {
      done_sent = sender.send(Done{});
      ask_repaint();
      break;
    }
    // What drawing the pages allocated and freed again (display lists, paths, glyphs, the
    // engine's objects for them) lies freed among the window's blocks and the score's reading,
    // resident until something trims: scrolling 1,000 pages that was some 30 MB at the peak.
    // Every few pages it goes back; not after every page, since the next page drawn would then
    // fault all its working memory in afresh (a far jump 11.6 against 17 ms).
    constexpr std::uint64_t kImagesBetweenTrims = 4;
    if (images_sent.load(std::memory_order_relaxed) % kImagesBetweenTrims == 0) base::give_back_freed_memory();
  }
  if (!done_sent && sender.send(Done{})) ask_repaint();
  // The document closes and the engine is released (its lock with it) as the job returns.
  return base::ok();
}

namespace {

// The threads that run load jobs: each job on a thread started for it alone, which ends with its
// job, so jobs never queue behind one another here (the engine lock orders them). A thread that
// has ended is joined when the next one starts. Destroyed at the process's end: it tells the jobs
// still running to stop (a page being rendered is given up through the render's stop check) and
// joins every thread.
class LoadThreads {
 public:
  LoadThreads() {
    // The render watchdog is destroyed after this, so a job still rendering here finds it.
    prepare_engine_helpers();
  }
  LoadThreads(const LoadThreads&) = delete;
  LoadThreads& operator=(const LoadThreads&) = delete;
  ~LoadThreads() {
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
      g_loads_closing = true;
      threads = std::move(threads_);
    }
    for (std::thread& t : threads) t.join();
  }

  void run(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closing_) return;
    std::erase_if(threads_, [&](std::thread& t) {
      if (std::find(ended_.begin(), ended_.end(), t.get_id()) == ended_.end()) return false;
      t.join();
      return true;
    });
    ended_.clear();
    threads_.emplace_back([this, job = std::move(job)]() mutable {
      job();
      job = nullptr;  // what the job holds (its sender) goes before the thread is counted ended
      std::lock_guard<std::mutex> ended(mutex_);
      ended_.push_back(std::this_thread::get_id());
    });
  }

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
  std::vector<std::thread::id> ended_;  // threads whose job has ended, waiting to be joined
  bool closing_ = false;
};

LoadThreads& load_threads() {
  static LoadThreads threads;
  return threads;
}

}  // namespace

LoadReceiver start_pdf_load(base::SharedBytes bytes, RepaintFn repaint, bool send_sizes, CurrentPage current_page,
                            float scale, LoadKind kind, std::shared_ptr<PageWants> wants, JobPages pages) {
  auto [sender, receiver] = make_load_channel();
  // std::function wants a copyable job: the bytes and the sender ride in a shared box.
  struct Job {
    base::SharedBytes bytes;
    LoadSender sender;
    RepaintFn repaint;
  };
  auto box = std::make_shared<Job>(Job{std::move(bytes), std::move(sender), std::move(repaint)});
  load_threads().run([box = std::move(box), send_sizes, current_page = std::move(current_page), scale, kind,
                      wants = std::move(wants), pages]() mutable {
    auto job = std::move(box);
    auto& [bytes, sender, repaint] = *job;
    auto r =
        load_pdf_streaming(std::move(bytes), sender, repaint, send_sizes, current_page, scale, kImagesInFlight, wants, pages);
    if (!r) {
      std::string text = kind == LoadKind::MergePreview ? r.error() : kLoadErrorPrefix + r.error();
      if (sender.send(Error{std::move(text)})) sender.repaint(repaint);
    }
  });
  return std::move(receiver);
}

}  // namespace client::pdf
