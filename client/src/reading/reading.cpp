#include "client/src/reading/reading.hpp"
#include "client/src/reading/reading_state.hpp"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

#include "base/src/freed_memory.hpp"
#include "client/src/ui/chrome/view_menu.hpp"
#include "client/src/corrections/bar_fixer.hpp"
#include "shared/src/glyph_overrides/kept_overrides.hpp"
#include "shared/src/score_playback/score_playback.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "platform/src/shell/app.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::reading {

namespace {

// The reading thread's niceness, on top of the program's own.
constexpr int kReadingNice = 10;

const base::SharedBytes* pdf_of(const Deps& d) {
  const base::SharedBytes* bytes = d->pdf();
  return bytes && *bytes ? bytes : nullptr;
}

std::optional<HiddenBars::Key> wanted_key(const Deps& d, std::string overrides_json) {
  if (!pdf_of(d)) return std::nullopt;
  // The settings keep the overrides by account, one set holding every score's.
  return HiddenBars::Key{d->generation(), std::move(overrides_json)};
}

void start_worker(HiddenBars& h, const Deps& d) {
  auto [tx, rx] = base::channel<HiddenBarsDelivery>();
  h.reading_channel = std::move(rx);
  auto kept = shared::glyph_overrides::KeptOverrides::from_json(h.reading_key->overrides_json);
  h.wakes = bool(h.wake);
  // The worker reads the document's own bytes, which never change while it holds them: from the
  // file where its objects lie while nobody has read it whole.
  h.workers.spawn([tx = std::move(tx), bytes = *pdf_of(d), kept = std::move(kept), wake = h.wake]() mutable {
    // (a thread's name holds 15 characters: a longer one is refused and the thread keeps the
    // program's, which hides the reading among the window's threads)
    pthread_setname_np(pthread_self(), "hidden-bars");
    // Behind the window's own thread and the page loader: the reading is for later features, the
    // pages are what the user is waiting for.
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kReadingNice);
    try {
      HiddenBarsDelivery d{corrections::read_score(bytes, kept), false};
      // Which staves sound away from their notes is worked out once, here, before the window has
      // the whole reading: the playback made from it then takes that, where it assembled the
      // score's parts from a copy of its pages at each start, beside the played notes it made.
      shared::score_playback::keep_sounding_shifts(d.reading.pages);
      d.ready = d.reading.musicxml_ready();
      // The check assembled copies of the whole score's pages, gone now.
      base::give_back_freed_memory();
      (void)tx.send(std::move(d));  // nobody waits any more when the key changed meanwhile
    } catch (...) {
      // Ends without a result: the reader sees the sender gone.
    }
    // The sender goes before the wake, so that the frame it asks for finds the result or the
    // sender gone, never a reading still under way.
    { auto done = std::move(tx); }
    wake.request_repaint();
  });
}

}  // namespace

frame::OwnedState<HiddenBars> make_state() { return frame::OwnedState<HiddenBars>(new HiddenBars()); }

namespace {

// Keeps the reading in step with the document in view: a reading of anything else is dropped at
// once; the new one starts now when `now`, else at the latest when the page in view is drawn.
void keep_in_step(HiddenBars& h, const Deps& d, bool now) {
  std::optional<std::string> overrides = d->overrides_json();
  if (!overrides) return;
  const auto wanted = wanted_key(d, std::move(*overrides));
  if (wanted != h.reading_key) {
    h.reading_key = wanted;
    // The tape playing was read from the old reading: it stops.
    d->stop_tape();
    h.pages.reset();
    ++h.serial;
    h.fingerprint = std::make_shared<const score_reader::musicxml::ScoreFingerprint>();
    h.ready = false;
    h.reading_channel.reset();
    h.start_pending = wanted.has_value();
  }
  if (h.start_pending && (now || d->page_in_view_drawn())) {
    h.start_pending = false;
    start_worker(h, d);
  }
}

}  // namespace

void ensure_reading(HiddenBars& h, const Deps& d) { keep_in_step(h, d, true); }

void tick(HiddenBars& h, const Deps& d, platform::shell::Frame& f) {
  h.wake = f.repaint_handle();
  // A feature that needs the reading now asks for it itself (ensure_reading).
  keep_in_step(h, d, false);
  if (h.start_pending) f.request_repaint_after(std::chrono::milliseconds(100));
  if (!h.reading_channel) return;
  auto got = h.reading_channel->try_recv();
  switch (got.status()) {
    case base::RecvStatus::Value: {
      HiddenBarsDelivery d = std::move(got).value();
      h.pages = d.reading.pages;
      ++h.serial;
      h.fingerprint = d.reading.fingerprint;
      h.ready = d.ready;
      h.reading_channel.reset();
      f.request_repaint();
      break;
    }
    case base::RecvStatus::Disconnected:
      // Readers see a reading without pages; the user is told why nothing reads.
      h.pages = std::make_shared<const Pages>();
      ++h.serial;
      h.reading_channel.reset();
      d->toast("\u26A0\uFE0F The score could not be read.");
      break;
    case base::RecvStatus::Empty:
    case base::RecvStatus::Timeout:
      // The worker's end wakes the window: a frame here would only repaint the board to find it
      // still at work (on a page of many marks, a processor's worth of frames while it reads).
      if (!h.wakes) f.request_repaint_after(std::chrono::milliseconds(100));
      break;
  }
}

void install(HiddenBars& h, const Deps& d, frame::Registry& slots) {
  slots.bind("score reading", d.host.get());
  slots.fill("score reading", [&h, d](platform::shell::Frame& f) { tick(h, d, f); });
}

std::shared_ptr<const Pages> pages(const HiddenBars& h) { return h.pages; }

std::shared_ptr<const score_reader::musicxml::ScoreFingerprint> fingerprint(const HiddenBars& h) {
  if (!h.pages) return nullptr;
  return h.fingerprint;
}

BarTally count_bars(const Pages& pages) {
  BarTally t;
  t.first_on_page.resize(pages.size());
  std::set<std::uint64_t> numbers;
  for (const corrections::BarRef& b : corrections::numbered_bars(pages)) {
    numbers.insert(b.bar_number);
    auto& first = t.first_on_page[b.page];
    if (!first || b.bar_number < *first) first = static_cast<std::uint32_t>(b.bar_number);
  }
  t.bars = static_cast<std::uint32_t>(numbers.size());
  return t;
}

std::shared_ptr<const BarTally> bar_tally(HiddenBars& h) {
  if (!h.pages) return nullptr;
  if (h.tallied != h.pages || !h.tally) {
    h.tally = std::make_shared<const BarTally>(count_bars(*h.pages));
    h.tallied = h.pages;
  }
  return h.tally;
}

std::uint64_t reading_serial(const HiddenBars& h) { return h.serial; }

bool reading_running(const HiddenBars& h) { return h.reading_channel || h.start_pending; }

bool has_vector_fingerings(const HiddenBars& h) {
  const auto p = pages(h);
  return p && corrections::ScorePages{p, h.fingerprint}.has_vector_fingerings();
}

std::vector<std::array<float, 4>> fingering_masks(const HiddenBars& h, std::uint8_t stored_filter,
                                                  std::size_t page) {
  std::vector<std::array<float, 4>> out;
  const auto p = pages(h);
  if (!p) return out;
  const auto hide = ui::chrome::FingeringFilter::from_stored(stored_filter);
  if (!hide.any()) return out;
  for (const score_reader::Rect& r :
       corrections::ScorePages{p, h.fingerprint}.fingering_masks(page, hide.left, hide.right, hide.strings))
    out.push_back({r.left, r.top, r.right, r.bottom});
  return out;
}

std::optional<std::vector<shared::score_audio::ScoreNote>> hidden_notes_under(const HiddenBars& h,
                                                                             const notation_tools::TapeContext& c,
                                                                             std::string_view tape_id,
                                                                             std::uint8_t instrument) {
  const auto p = pages(h);
  if (!p) return std::nullopt;
  const auto tape = notation_tools::masking_tape(c, tape_id);
  if (!tape) return std::nullopt;
  return notation_tools::hidden_notes_under(p.get(), *tape, instrument);
}

}  // namespace client::reading

namespace client::frame {
template struct StateFree<reading::HiddenBars>;
}  // namespace client::frame
