#include "client/src/app/ticks.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <variant>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/document_generation.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/hidden_bars.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_tools.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "score_reader/src/notation/page.hpp"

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

namespace tr = ::client::transposition;

}  // namespace

tr::Deps transposition_deps(PdfViewerApp& app) {
  tr::Deps d;
  d.pdf = [&app]() -> const base::SharedBytes* { return &app.document->pdf_bytes; };
  d.has_pages = [&app] { return has_pages(app); };
  d.generation = [&app] { return documents::generation(app); };
  d.current_page = [&app]() -> std::size_t { return app.board ? app.board->canvas.current_page : 0; };
  d.board_drawn = [&app] { return app.board && app.board->frame; };
  d.bar_fixer_in_hand = [&app] { return app.chrome->current_tool == tools::ToolType::BarFixer; };
  d.read_score = [&app] { modals::read_score_in_view(app); };
  d.whole_reading = [&app] { return modals::score_reading(app); };
  d.reading_hash = [&app] { return modals::reading_hash(app); };
  d.pages_so_far = [&app] { return hidden_bars::partial_reading(app); };
  d.want_page = [&app](std::size_t page) { hidden_bars::want_page(app, page); };
  d.fixes = [&app] {
    da::TranspositionFixes fixes;
    fixes.patches = *bar_fixer::bar_fix_patches(app);
    fixes.word = bar_fixer::confirmed_word(app);
    return fixes;
  };
  d.fix_bar = [&app](std::size_t page, std::size_t staff, std::size_t nth) {
    if (bar_fixer::open_fixer_on(app, page, staff, nth)) {
      app.modals->bar_fixer->bar_rect.reset();
      bar_fixer::bring_bar_into_view(app, *app.modals->bar_fixer->session.target);
    }
  };
  d.fix_first_doubtful_bar = [&app](const std::optional<std::set<std::size_t>>& pages) {
    (void)bar_fixer::open_on_first_problem(app, pages);
  };
  d.with_session = [&app](const std::function<void(da::DocumentSession&, da::DocumentWorld&)>& call) {
    documents::with_session(app, call);
  };
  return d;
}

bool notation_read(const PdfViewerApp& app) {
  return tr::notation_read(*app.ticks, modals::score_reading(app) != nullptr, hidden_bars::bar_read_so_far(app));
}

void toggle_transposition(PdfViewerApp& app) { tr::toggle(*app.ticks, transposition_deps(app)); }

void install_transposition_layer(PdfViewerApp& app, canvas::paint::MarkupInput& in) {
  tr::install_layer(*app.ticks, transposition_deps(app), in);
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
    const InstrumentPlayers players = instrument_steps::advance_instrument_players(app::instrument_calls::deps(app));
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
