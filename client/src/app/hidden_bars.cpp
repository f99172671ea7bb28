#include "client/src/app/hidden_bars.hpp"
#include "client/src/app/hidden_bars_state.hpp"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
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
#include "score_reader/src/page_reading/read_score.hpp"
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

bool any_bar_read(const score_reader::notation::PageNotation& page) {
  return std::any_of(page.measures.begin(), page.measures.end(),
                     [](const auto& m) { return score_reader::notation::reading_of(m.music) != nullptr; });
}

// The worker's side of the pages handed back early: told each page read, it hands back a copy
// of the pages so far (the step over the whole score done on what was read) once they reach the
// page waited for and the last ones handed back did not, and also at the first page holding the
// music of a bar, so that a transposition can be asked for at once.
class EarlyPages {
 public:
  EarlyPages(std::shared_ptr<ReadingProgress> progress, base::Sender<hidden_bars::PartialReading> tx,
             platform::shell::RepaintHandle wake)
      : progress_(std::move(progress)), tx_(std::move(tx)), wake_(std::move(wake)) {}

  void read(const Pages& so_far, const corrections::ScoreFingerprint& fingerprint) {
    const bool first_bar = !bar_read_ && !so_far.empty() && any_bar_read(so_far.back());
    bar_read_ = bar_read_ || first_bar;
    const std::int64_t wanted = progress_->wanted.load();
    const bool reached = wanted >= 0 && std::size_t(wanted) < so_far.size() && std::size_t(wanted) >= sent_;
    if (!first_bar && !reached) return;
    Pages copy = so_far;
    score_reader::page_reading::settle_unmetered(copy);
    sent_ = copy.size();
    (void)tx_.send({std::make_shared<const Pages>(std::move(copy)), fingerprint.page_count, fingerprint.hash,
                    bar_read_, false});
    // The window, which otherwise looks for the reading every 100 ms, takes them at once.
    wake_.request_repaint();
  }

  // The whole reading's pages, read to the end: handed back before the checks over the whole
  // score run, shared, not copied.
  void whole(const corrections::ScorePages& reading) {
    const bool read = std::any_of(reading.pages->begin(), reading.pages->end(), any_bar_read);
    (void)tx_.send({reading.pages, reading.fingerprint->page_count, reading.fingerprint->hash, read, true});
    if (progress_->wanted.load() >= 0) wake_.request_repaint();
  }

 private:
  std::shared_ptr<ReadingProgress> progress_;
  base::Sender<hidden_bars::PartialReading> tx_;
  platform::shell::RepaintHandle wake_;
  bool bar_read_ = false;
  std::size_t sent_ = 0;  // how many pages the pages last handed back held
};

void start_worker(PdfViewerApp& app, HiddenBarsState& h) {
  auto [tx, rx] = base::channel<HiddenBarsDelivery>();
  h.reading_channel = std::move(rx);
  auto [early_tx, early_rx] = base::channel<hidden_bars::PartialReading>();
  h.partial_channel = std::move(early_rx);
  h.progress = std::make_shared<ReadingProgress>();
  auto kept = shared::glyph_overrides::KeptOverrides::from_json(h.reading_key->overrides_json);
  // The worker reads the document's own bytes, which never change while it holds them (and reads
  // them from the file, when nothing has yet).
  h.workers.spawn([tx = std::move(tx), early = EarlyPages(h.progress, std::move(early_tx), app.repaint),
                   bytes = app.document->pdf_bytes, kept = std::move(kept)]() mutable {
    pthread_setname_np(pthread_self(), "hidden-bars-read");
    // Behind the window's own thread and the page loader: the reading is for later features, the
    // pages are what the user is waiting for.
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kReadingNice);
    try {
      HiddenBarsDelivery d{corrections::read_score(*bytes, kept,
                                                   [&early](const Pages& so_far, const auto& fingerprint) {
                                                     early.read(so_far, fingerprint);
                                                   }),
                           false};
      early.whole(d.reading);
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
    h.progress.reset();
    h.partial_channel.reset();
    h.partial.reset();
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
  if (h.partial_channel)
    for (auto early = h.partial_channel->try_recv(); early.has_value(); early = h.partial_channel->try_recv()) {
      h.partial = std::move(early).value();
      f.request_repaint();
    }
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
      h.progress.reset();
      h.partial_channel.reset();
      h.partial.reset();
      f.request_repaint();
      break;
    }
    case base::RecvStatus::Disconnected:
      h.progress.reset();
      h.partial_channel.reset();
      h.partial.reset();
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

void want_page(PdfViewerApp& app, std::size_t page) {
  if (!hb(app) || hb(app)->pages) return;
  // A reading still waiting for the page in view to be drawn starts now.
  if (hb(app)->start_pending) keep_in_step(app, true);
  const HiddenBarsState& h = *hb(app);
  if (!h.progress) return;
  // The window's thread is the one that asks: no other writer moves it meanwhile.
  if (h.progress->wanted.load() < std::int64_t(page)) h.progress->wanted = std::int64_t(page);
}

const PartialReading* partial_reading(const PdfViewerApp& app) {
  const HiddenBarsState* h = hb(app);
  return h && !h->pages && h->partial ? &*h->partial : nullptr;
}

bool bar_read_so_far(const PdfViewerApp& app) {
  const PartialReading* part = partial_reading(app);
  return part && part->any_bar_read;
}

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
