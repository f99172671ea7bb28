#include "client/src/app/hidden_bars.hpp"
#include "client/src/app/hidden_bars_state.hpp"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <utility>

#include "client/src/app/app.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/app/document_generation.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/instrument_step.hpp"
#include "client/src/app/instrument_step_audition.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/view_menu.hpp"
#include "client/src/history/history.hpp"
#include "client/src/app/annotation_document.hpp"
#include "client/src/app/bar_fixer.hpp"
#include "client/src/corrections/bar_fixer.hpp"
#include "shared/src/glyph_overrides/kept_overrides.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "platform/src/shell/app.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::app {

namespace hidden_bars {

namespace {

// The reading thread's niceness, on top of the program's own.
constexpr int kReadingNice = 10;

HiddenBarsState* hb(const PdfViewerApp& app) { return app.modals ? app.modals->hidden_bars.get() : nullptr; }

std::optional<HiddenBarsState::Key> wanted_key(PdfViewerApp& app) {
  const auto& bytes = app.document->pdf_bytes;
  if (!bytes) return std::nullopt;
  const std::uint64_t generation = documents::generation(app);
  HiddenBarsState::Key key{generation, {}};
  // The settings keep the overrides by account, one set holding every score's.
  key.overrides_json = bar_fixer::kept_overrides_json(app);
  return key;
}

// The page in view is drawn, or the load has ended without it, and the window's first screen
// is up (a frame after the one that drew it): until then the reading, which no first frame
// needs, would only take the processor from the page being drawn and shown.
bool page_in_view_drawn(const PdfViewerApp& app) {
  if (!app.board) return true;
  if (!app.first_screen_up) return false;
  const canvas::PageLoad& load = app.board->pages;
  if (!load.channel) return true;
  const std::size_t page = app.board->canvas.current_page;
  return page < load.textures.size() && !load.textures[page].placeholder;
}

void start_worker(PdfViewerApp& app, HiddenBarsState& h) {
  auto [tx, rx] = base::channel<HiddenBarsDelivery>();
  h.reading_channel = std::move(rx);
  auto kept = shared::glyph_overrides::KeptOverrides::from_json(h.reading_key->overrides_json);
  // The worker reads the document's own bytes, which never change while it holds them.
  h.workers.spawn([tx = std::move(tx), bytes = app.document->pdf_bytes.shared(), kept = std::move(kept)]() mutable {
    pthread_setname_np(pthread_self(), "hidden-bars-read");
    // Behind the window's own thread and the page loader: the reading is for later features, the
    // pages are what the user is waiting for.
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kReadingNice);
    try {
      HiddenBarsDelivery d{corrections::read_score(*bytes, kept), false};
      d.ready = d.reading.musicxml_ready();
      (void)tx.send(std::move(d));  // nobody waits any more when the key changed meanwhile
    } catch (...) {
      // Ends without a result: the reader sees the sender gone.
    }
  });
}

}  // namespace

OwnedState<HiddenBarsState> make_state() { return OwnedState<HiddenBarsState>(new HiddenBarsState()); }

namespace {

// Keeps the reading in step with the document in view: a reading of anything else is dropped at
// once; the new one starts now when `now`, else at the latest when the page in view is drawn.
void keep_in_step(PdfViewerApp& app, bool now) {
  if (!hb(app) || !app.document || !app.history) return;
  HiddenBarsState& h = *hb(app);
  const auto wanted = wanted_key(app);
  if (wanted != h.reading_key) {
    h.reading_key = wanted;
    // The tape playing was read from the old reading: it stops.
    if (app.board && app.board->tools)
      if (const auto tape = instrument_audition::playing_tape(app)) instrument_audition::toggle_tape_playback(app, *tape);
    h.pages.reset();
    ++h.serial;
    h.fingerprint = std::make_shared<const score_reader::musicxml::ScoreFingerprint>();
    h.ready = false;
    h.reading_channel.reset();
    h.start_pending = wanted.has_value();
  }
  if (h.start_pending && (now || page_in_view_drawn(app))) {
    h.start_pending = false;
    start_worker(app, h);
  }
}

}  // namespace

void ensure_reading(PdfViewerApp& app) { keep_in_step(app, true); }

void tick_hidden_bars(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  if (!hb(app)) return;
  // A feature that needs the reading now asks for it itself (ensure_reading).
  keep_in_step(app, false);
  HiddenBarsState& h = *hb(app);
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
      if (app.board) show_toast(*app.board, "\u26A0\uFE0F The score could not be read.");
      break;
    case base::RecvStatus::Empty:
    case base::RecvStatus::Timeout: f.request_repaint_after(std::chrono::milliseconds(100)); break;
  }
}

std::shared_ptr<const Pages> pages(const PdfViewerApp& app) { return hb(app) ? hb(app)->pages : nullptr; }

std::shared_ptr<const score_reader::musicxml::ScoreFingerprint> fingerprint(const PdfViewerApp& app) {
  if (!hb(app) || !hb(app)->pages) return nullptr;
  return hb(app)->fingerprint;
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

std::shared_ptr<const BarTally> bar_tally(const PdfViewerApp& app) {
  HiddenBarsState* h = hb(app);
  if (!h || !h->pages) return nullptr;
  if (h->tallied != h->pages || !h->tally) {
    h->tally = std::make_shared<const BarTally>(count_bars(*h->pages));
    h->tallied = h->pages;
  }
  return h->tally;
}

std::uint64_t reading_serial(const PdfViewerApp& app) { return hb(app) ? hb(app)->serial : 0; }

bool reading_running(const PdfViewerApp& app) {
  return hb(app) && (hb(app)->reading_channel || hb(app)->start_pending);
}

bool has_vector_fingerings(const PdfViewerApp& app) {
  const auto p = pages(app);
  return p && corrections::ScorePages{p, hb(app)->fingerprint}.has_vector_fingerings();
}

std::vector<std::array<float, 4>> fingering_masks(const PdfViewerApp& app, std::size_t page) {
  std::vector<std::array<float, 4>> out;
  const auto p = pages(app);
  if (!p || !app.history) return out;
  const auto hide = chrome::FingeringFilter::from_stored(app.history->config.guitar_fingering_filter);
  if (!hide.any()) return out;
  for (const score_reader::Rect& r :
       corrections::ScorePages{p, hb(app)->fingerprint}.fingering_masks(page, hide.left, hide.right, hide.strings))
    out.push_back({r.left, r.top, r.right, r.bottom});
  return out;
}

std::optional<std::vector<shared::score_audio::ScoreNote>> hidden_notes_under(PdfViewerApp& app,
                                                                             std::string_view tape_id,
                                                                             std::uint8_t instrument) {
  const auto p = pages(app);
  if (!p || !app.annotations || !app.annotations->doc) return std::nullopt;
  notation_tools::TapeContext c = tape_context(app);
  const auto tape = notation_tools::masking_tape(c, tape_id);
  if (!tape) return std::nullopt;
  return notation_tools::hidden_notes_under(p.get(), *tape, instrument);
}

}  // namespace hidden_bars

template struct StateFree<HiddenBarsState>;

}  // namespace client::app
