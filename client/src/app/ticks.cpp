#include "client/src/app/ticks.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <variant>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/bar_fixer.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/document_generation.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/hidden_bars.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_tools.hpp"
#include "client/src/app/instrument_step.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/paint/transposed_page.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/document_actions/transposition_window.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/app/annotation_document.hpp"
#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/patch_engine/bar_index.hpp"

namespace client::app {
namespace ticks {

namespace {

namespace da = document_actions;

double seconds_of(platform::shell::Instant t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// The lock acts on the tool in hand, the text input and the Mover's selection.
struct LockTarget {
  explicit LockTarget(PdfViewerApp& app)
      : app_(app),
        text_(overlays::text_input_open(app)),
        selection_(app.board->tools->selection.has_value()),
        target_{app.chrome->current_tool, app.documents->session.read_only, text_, selection_} {}
  ~LockTarget() {
    // What the lock closed is closed without being stored.
    if (!text_) overlays::close_text_input(app_);
    if (!selection_) app_.board->tools->selection.reset();
  }
  LockTarget(const LockTarget&) = delete;
  LockTarget& operator=(const LockTarget&) = delete;
  da::TimelineLockTarget& get() { return target_; }

 private:
  PdfViewerApp& app_;
  bool text_;
  bool selection_;
  da::TimelineLockTarget target_;
};

bool has_pages(const PdfViewerApp& app) {
  return app.document->pdf_bytes.has_value() && app.board->pages.page_count() > 0;
}

// A lesson recap's replay: once the room and its pages are there, the timeline opens at the
// moment the recap points at, or after 10 s of finding nothing the user is told.
void recap_replay(PdfViewerApp& app, platform::shell::Frame& f) {
  // Only a recap link asks for a replay: the rest of the time no frame reads the room's marks.
  if (!app.rooms->students || !app.rooms->students->replay) return;
  const bool room_ready = std::holds_alternative<mode::Room>(app.mode) && app.board->pages.sizes_known;
  da::RehearsalTimelineIndex index;
  if (room_ready) {
    const platform::crdt::Doc& doc = *app.annotations->doc;
    if (auto txn = doc.transact()) index = da::timeline_index(doc, *txn);
  }
  const ::client::rooms::ReplayStep step = app.rooms->students->replay_step(room_ready, seconds_of(f.now()), index.stamps);
  switch (step.kind) {
    case ::client::rooms::ReplayStep::Kind::Idle: break;
    case ::client::rooms::ReplayStep::Kind::Found: {
      TicksState& t = *app.ticks;
      if (!t.timeline.open) toggle_rehearsal_timeline(app);
      if (t.timeline.open) {
        t.timeline.scrubber.scrub_to(t.timeline.index, step.position);
        LockTarget lock(app);
        da::apply_timeline_lock(t.timeline, lock.get());
      }
      f.request_repaint();
      break;
    }
    case ::client::rooms::ReplayStep::Kind::GiveUp: show_toast(*app.board, std::string(::client::rooms::kNothingToReplay)); break;
    case ::client::rooms::ReplayStep::Kind::Wait: f.request_repaint_after(std::chrono::milliseconds(250)); break;
  }
}

}  // namespace

void toggle_rehearsal_timeline(PdfViewerApp& app) {
  LockTarget lock(app);
  da::toggle_rehearsal_timeline(app.ticks->timeline, *app.annotations->doc, has_pages(app), lock.get());
}

namespace {
// The corrections are those stored today: the document's score patches and the bar fixer's
// confirmations kept in the settings.
da::TranspositionInputs transposition_inputs(PdfViewerApp& app) {
  da::TranspositionInputs in;
  in.pdf = &app.document->pdf_bytes;
  in.reading = app.ticks->reading;
  in.fixes.patches = *bar_fixer::bar_fix_patches(app);
  in.fixes.word = bar_fixer::confirmed_word(app);
  in.corrections = da::correction_identities(in.fixes);
  return in;
}
}  // namespace

bool notation_read(const PdfViewerApp& app) {
  if (app.ticks->reading && app.ticks->reading->any_bar_read) return true;
  // While the score is read, the music of a bar read so far is enough: the transposition then
  // waits only for the pages up to the one in view.
  return !modals::score_reading(app) && hidden_bars::bar_read_so_far(app);
}

void toggle_transposition(PdfViewerApp& app) {
  TicksState& t = *app.ticks;
  if (!t.transpose_engine || !notation_read(app)) return;
  if (t.transposition.open) {
    t.transposition.open = false;
    return;
  }
  da::refresh_transposition(t.transposition, *t.transpose_engine, transposition_inputs(app));
  t.transposition.open = true;
  t.transposition.pages_text.clear();
  t.transposition.pages = {};
  t.transposition.pages_error.reset();
}

namespace {

bool transposing(const TicksState& t) { return t.transposition.open || t.transposition.interval.semitones != 0; }

bool any_bar_read(const std::vector<score_reader::notation::PageNotation>& pages) {
  for (const auto& page : pages)
    for (const auto& m : page.measures)
      if (score_reader::notation::reading_of(m.music)) return true;
  return false;
}

// While the whole score is read, a transposition in use works from the pages read so far: it asks
// the reading for the page in view and takes the pages handed back. What it drew from them is
// drawn again from the whole reading when that comes (a new reading empties the drawn pages).
void feed_partial_reading(PdfViewerApp& app) {
  TicksState& t = *app.ticks;
  if (!transposing(t)) {
    t.reading.reset();
    return;
  }
  const std::size_t page = app.board ? app.board->canvas.current_page : 0;
  const hidden_bars::PartialReading* part = hidden_bars::partial_reading(app);
  if (!part || (!part->whole && part->pages->size() <= page)) hidden_bars::want_page(app, page);
  if (!part) {
    t.reading.reset();
    return;
  }
  if (t.reading && t.reading->pages == part->pages) return;
  auto reading = std::make_shared<da::Reading>();
  reading->pages = part->pages;
  reading->page_count = part->whole ? part->pages->size() : part->page_count;
  reading->any_bar_read = part->any_bar_read;
  // Complete only once delivered: until the whole score's last checks are over, it is shown and
  // not exported, and the window's counts over the whole score wait for it.
  reading->complete = false;
  reading->pdf = app.document->pdf_bytes.shared();
  reading->hash = part->hash;
  t.reading = std::move(reading);
}

// The reading the transposition works from, kept in step with the score reading cache.
void feed_transposition_reading(PdfViewerApp& app, platform::shell::Frame& f) {
  TicksState& t = *app.ticks;
  if (!t.transpose_engine || !app.document->pdf_bytes || !has_pages(app)) {
    t.reading.reset();
    t.read_from.reset();
    return;
  }
  // The score is read once per document, in the background, once its first pages have had the
  // time to load and show; the view can open when it is read.
  const std::uint64_t of = documents::generation(app);
  const double now = seconds_of(f.now());
  if (!t.read_from || t.read_from->first != of) t.read_from = std::pair{of, now + kReadScoreAfterSeconds};
  if (now >= t.read_from->second)
    modals::read_score_in_view(app);
  else
    f.request_repaint_after(std::chrono::milliseconds(int((t.read_from->second - now) * 1000) + 1));
  const auto pages = modals::score_reading(app);
  if (!pages) {
    feed_partial_reading(app);
    return;
  }
  if (t.reading && t.reading->pages == pages && t.reading->complete) return;
  auto reading = std::make_shared<da::Reading>();
  reading->pages = pages;
  reading->page_count = pages->size();
  reading->any_bar_read = any_bar_read(*pages);
  reading->pdf = app.document->pdf_bytes.shared();
  reading->hash = modals::reading_hash(app);
  t.reading = std::move(reading);
}
}  // namespace

void install_transposition_layer(PdfViewerApp& app, canvas::paint::MarkupInput& in) {
  TicksState& t = *app.ticks;
  if (!t.transpose_engine || t.transposition.interval.semitones == 0) return;
  // The bar fixer shows the page as printed, with its own marks.
  if (app.chrome->current_tool == tools::ToolType::BarFixer) return;
  in.hooks[kTransposedNotationLayer] = [&app](canvas::paint::LayerContext& ctx) {
    TicksState& ticks = *app.ticks;
    const std::size_t index = ctx.frame.placement.page_index;
    const auto page = da::transposed_page(ticks.transposition, *ticks.transpose_engine, transposition_inputs(app), index);
    if (!page) {
      // A page shown beyond the pages read so far: the reading hands it back once it has read it.
      if (ticks.reading && !ticks.reading->complete && index >= ticks.reading->pages->size())
        hidden_bars::want_page(app, index);
      return;
    }
    const theme::FontSet* fonts = theme::current_fonts();
    canvas::paint::GlyphPainter glyphs =
        canvas::paint::outline_glyph_painter(ctx.out.shapes, fonts != nullptr && fonts->smufl != nullptr);
    glyphs.measure = [](std::string_view text, float size, theme::Family family) {
      return theme::measure_text(text, size, family);
    };
    canvas::paint::paint_transposed_page(ctx, *page, glyphs);
  };
}

namespace {
// The bar fixer on the first bar, by number, that the transposition left as printed: a bar whose
// left edge starts one of its page's tinted rectangles, which covers the bar's staff.
void fix_first_bar_left_as_printed(PdfViewerApp& app, const da::TranspositionInputs& in) {
  TicksState& t = *app.ticks;
  if (!t.transposition.fixed || !t.reading || !t.reading->pages || !t.reading->complete) return;
  const auto& pages = *t.reading->pages;
  const auto bars = score_reader::patch_engine::BarIndex::of(pages);
  struct Found {
    std::size_t number, page, staff, nth;
  };
  std::optional<Found> first;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const auto drawn = da::transposed_page(t.transposition, *t.transpose_engine, in, p);
    if (!drawn) continue;
    std::vector<std::size_t> on_staff(pages[p].staves.size(), 0);
    for (std::size_t m = 0; m < pages[p].measures.size(); ++m) {
      const auto& bar = pages[p].measures[m];
      if (bar.staff >= pages[p].staves.size()) continue;
      const std::size_t nth = ++on_staff[bar.staff];
      const auto& staff = pages[p].staves[bar.staff];
      const bool left = std::any_of(drawn->tints.begin(), drawn->tints.end(), [&](const auto& r) {
        return std::fabs(r.left - bar.x0) <= 1e-5f && r.top < staff.top && r.bottom > staff.bottom;
      });
      if (!left) continue;
      const auto number = bars.number_of(p, m);
      if (number && (!first || *number < first->number)) first = Found{*number, p, bar.staff, nth};
    }
  }
  if (first && bar_fixer::open_fixer_on(app, first->page, first->staff, first->nth)) {
    app.modals->bar_fixer->bar_rect.reset();
    bar_fixer::bring_bar_into_view(app, *app.modals->bar_fixer->session.target);
  }
}
}  // namespace

namespace {

// One of the transposition's exports: the PDF (`musicxml` none), else the MusicXML, compressed or
// not. Its save dialog runs beside the frames, and the export is carried out again with the file
// chosen. The document's PDF bytes are lent to the session while it runs: the export reads them
// there, so that the transposition does not take them for another document.
void export_transposition(PdfViewerApp& app, std::optional<bool> musicxml) {
  TicksState& t = *app.ticks;
  if (!t.transpose_engine || !app.document->pdf_bytes) return;
  const da::TranspositionInputs in = transposition_inputs(app);
  documents::with_session(app, [&](da::DocumentSession& s, da::DocumentWorld& world) {
    da::ResumeWith resume(world.dialogs, [&app, musicxml] { export_transposition(app, musicxml); });
    da::TranspositionInputs lent = in;
    lent.pdf = &s.pdf_bytes;
    if (musicxml)
      da::export_transposed_musicxml_action(t.transposition, *t.transpose_engine, lent, s, world, *musicxml);
    else
      da::export_transposed_pdf_action(t.transposition, *t.transpose_engine, lent, s, world);
  });
}

}  // namespace

void transposition_window(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  TicksState& t = *app.ticks;
  feed_transposition_reading(app, f);
  if (!app.board->frame || !t.transpose_engine) return;
  const da::TranspositionInputs in = transposition_inputs(app);
  da::refresh_transposition(t.transposition, *t.transpose_engine, in);
  if (!t.transposition.open || !app.document->pdf_bytes || !f.imgui()) return;
  const da::TranspositionView view = da::transposition_view(t.transposition, *t.transpose_engine, in);
  if (view.counting) f.request_repaint();
  const da::TranspositionChoices choices = da::draw_transposition_window(view);
  da::TranspositionWindowActions actions;
  actions.export_pdf = [&app] { export_transposition(app, std::nullopt); };
  actions.export_musicxml = [&app](bool compressed) { export_transposition(app, compressed); };
  // The fixes open the bar fixer on a bar of the chosen pages.
  actions.fix_first_doubtful_bar = [&] { (void)bar_fixer::open_on_first_problem(app, t.transposition.pages.pages); };
  actions.fix_first_bar_left_as_printed = [&] { fix_first_bar_left_as_printed(app, in); };
  const auto interval = t.transposition.interval;
  const auto pages_text = t.transposition.pages_text;
  da::apply_transposition_choices(t.transposition, view, choices, actions);
  if (t.transposition.interval != interval || !t.transposition.open || t.transposition.pages_text != pages_text)
    f.request_repaint();
}

bool timeline_locked(const PdfViewerApp& app) { return app.ticks->timeline.scrubber.cutoff.has_value(); }

void board_ticks(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  BoardState& b = *app.board;
  TicksState& t = *app.ticks;
  const TickHooks& hooks = t.hooks;
  if (!b.frame) {
    if (hooks.hands_free_frame) hooks.hands_free_frame(app, f, false);
    if (hooks.acoustic_turn_frame) hooks.acoustic_turn_frame(app, f, false);
    return;
  }
  const double now_s = seconds_of(f.now());

  if (hooks.hands_free_frame) hooks.hands_free_frame(app, f, true);

  // The score map: the open PDF's probe, the analysis, a split asked for before the probe answered.
  // The probe reads the whole file: it waits for the first screen, which does not show it.
  if (t.score_map_engine && app.first_screen_up) {
    bool again = false;
    documents::with_session_no_records(app, [&](da::DocumentSession& s, da::DocumentWorld& world) {
      again = da::score_map_frame(t.score_map, t.score_map_engine, s, world);
    });
    if (again) f.request_repaint_after(std::chrono::milliseconds(100));
  }

  if (hooks.tick_hidden_bars) hooks.tick_hidden_bars(app);
  if (hooks.acoustic_turn_frame) hooks.acoustic_turn_frame(app, f, true);
  if (hooks.tick_audition_verdicts && hooks.tick_audition_verdicts(app))
    f.request_repaint_after(std::chrono::milliseconds(100));

  // The players the board owns: the room's auditions (their owner's), the staff tool's bar, then
  // the chords row's chord (a last repaint when it ends turns its Stop back into Play).
  if (hooks.room_audition_players && hooks.room_audition_players(app)) f.request_repaint();
  {
    const InstrumentPlayers players = advance_instrument_players(app);
    if (players.staff_playing) f.request_repaint();
    if (players.chord_sounding) f.request_repaint_after(std::chrono::milliseconds(50));
    else if (players.chord_ended) f.request_repaint();
  }

  const tools::ToolType tool = app.chrome->current_tool;
  if (tool == tools::ToolType::PassageAudition) {
    if (hooks.passage_audition_frame && hooks.passage_audition_frame(app)) f.request_repaint();
  } else if (hooks.clear_audition) {
    hooks.clear_audition(app);
  }

  recap_replay(app, f);

  // The rehearsal timeline follows the open document, and while it plays moves on with the clock.
  if (t.timeline.open) {
    LockTarget lock(app);
    if (da::timeline_frame(t.timeline, *app.annotations->doc, has_pages(app), now_s, lock.get()))
      f.request_repaint_after(std::chrono::milliseconds(16));
    da::apply_timeline_lock(t.timeline, lock.get());
  }
}

TickHooks& hooks(PdfViewerApp& app) { return app.ticks->hooks; }
bool full_score_shown(const PdfViewerApp& app) { return app.ticks->score_map.parts.empty(); }

}  // namespace ticks

}  // namespace client::app
