#include "client/src/ticks/ticks.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <string>

#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/frame/state_free.hpp"
#include "client/src/model/tool_type.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::frame {
template struct StateFree<::client::ticks::TicksState>;
}  // namespace client::frame

namespace client::ticks {

namespace {

namespace da = document_actions;
using frame::commands::Command;
using frame::commands::Queued;

double seconds_of(platform::shell::Instant t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// The lock acts on the tool in hand, the text input and the Mover's selection.
class LockTarget {
 public:
  explicit LockTarget(const Deps& d)
      : d_(d),
        text_(d->text_input_open()),
        selection_(d.board->tools->selection.has_value()),
        target_{d.chrome->current_tool, d.session->read_only, text_, selection_} {}
  ~LockTarget() {
    // What the lock closed is closed without being stored.
    if (!text_) d_->close_text_input();
    if (!selection_) {
      d_.board->tools->selection.reset();
      d_.board->tools->page.held.reset();
    }
  }
  LockTarget(const LockTarget&) = delete;
  LockTarget& operator=(const LockTarget&) = delete;
  da::TimelineLockTarget& get() { return target_; }

 private:
  const Deps& d_;
  bool text_;
  bool selection_;
  da::TimelineLockTarget target_;
};

// A lesson recap's replay: once the room and its pages are there, the timeline opens at the
// moment the recap points at, or after 10 s of finding nothing the user is told.
void recap_replay(TicksState& t, const Deps& d, platform::shell::Frame& f) {
  // Only a recap link asks for a replay: the rest of the time no frame reads the room's marks.
  rooms::StudentController* students = d->students();
  if (!students || !students->replay) return;
  const bool room_ready = d->in_room() && d.board->pages.sizes_known;
  da::RehearsalTimelineIndex index;
  if (room_ready) {
    const platform::crdt::Doc& doc = *d->annotations();
    if (auto txn = doc.transact()) index = da::timeline_index(doc, *txn);
  }
  const rooms::ReplayStep step = students->replay_step(room_ready, seconds_of(f.now()), index.stamps);
  switch (step.kind) {
    case rooms::ReplayStep::Kind::Idle: break;
    case rooms::ReplayStep::Kind::Found: {
      if (!t.timeline.open) d->toggle_rehearsal_timeline();
      if (t.timeline.open) {
        t.timeline.scrubber.scrub_to(t.timeline.index, step.position);
        d->apply_timeline_lock();
      }
      f.request_repaint();
      break;
    }
    case rooms::ReplayStep::Kind::GiveUp: board::show_toast(*d.board, std::string(rooms::kNothingToReplay)); break;
    case rooms::ReplayStep::Kind::Wait: f.request_repaint_after(std::chrono::milliseconds(250)); break;
  }
}

using platform::shell::Key;
using frame::commands::cmd;
using frame::commands::kShift;
using namespace ::client::frame::commands::gates;

// The transposition window's two chords: Ctrl+T, and T with the platform's command key (Cmd+T on
// macOS).
constexpr frame::commands::Chord kTranspositionChords[] = {{Key::T, frame::commands::kCtrl},
                                                           {Key::T, frame::commands::kPlatform}};

// The test for the transposition chord: either of its two chords.
bool transposition_shortcut(const platform::shell::KeyEvent& press) {
  return std::any_of(std::begin(kTranspositionChords), std::end(kTranspositionChords),
                     [&](const frame::commands::Chord& c) { return frame::commands::chord_matches(c, press); });
}

// The keys of the commands the ticks carry out: the timeline, the transposition (its press taken
// before the score is read too) and the hands-free pause.
constexpr frame::commands::Row kKeys[] = {
    {Command::ToggleTimeline, {cmd(Key::T, kShift)}, 1, TESSALINE_COMMAND_KEY "+Shift+T"},
    {Command::ToggleTransposition, {kTranspositionChords[0], kTranspositionChords[1]}, 2, "Ctrl+T", score_read,
     false, true, false, std::nullopt, transposition_shortcut},
    {Command::ToggleHandsFreePause, {cmd(Key::A, kShift)}, 1, "", not_modal, true, true},
};

}  // namespace

frame::OwnedState<TicksState> make_state() { return frame::OwnedState<TicksState>(new TicksState()); }

bool has_pages(const canvas::DocumentState& pdf, const board::BoardState& board) {
  return pdf.pdf_bytes.has_value() && board.pages.page_count() > 0;
}

void toggle_rehearsal_timeline(TicksState& t, const Deps& d) {
  LockTarget lock(d);
  da::toggle_rehearsal_timeline(t.timeline, *d->annotations(), has_pages(*d.pdf, *d.board), lock.get());
}

void apply_timeline_lock(TicksState& t, const Deps& d) {
  LockTarget lock(d);
  da::apply_timeline_lock(t.timeline, lock.get());
}

void refresh_timeline_index(TicksState& t, const Deps& d) {
  if (const platform::crdt::Doc* doc = d->annotations()) da::refresh_timeline_index(t.timeline, *doc);
}

bool timeline_locked(const TicksState& t) { return t.timeline.scrubber.cutoff.has_value(); }

bool full_score_shown(const TicksState& t) { return t.score_map.parts.empty(); }

void hands_free_step(const Deps& d, platform::shell::Frame& f) { d->hands_free_frame(f, d.board->frame.has_value()); }

namespace {
// The verdicts sent to the reader service, collected as they arrive, on the start page too: the
// score they were sent from may have been closed since.
void collect_audition_verdicts(const Deps& d, platform::shell::Frame& f) {
  if (d->tick_audition_verdicts()) f.request_repaint_after(std::chrono::milliseconds(100));
}
}  // namespace

void step(TicksState& t, const Deps& d, platform::shell::Frame& f) {
  if (!d.board->frame) {
    d->acoustic_turn_frame(f, false);
    collect_audition_verdicts(d, f);
    return;
  }

  // The score map: the one the document holds (a room's host may have written another), then the
  // open PDF's probe, the analysis, a split asked for before the probe answered. The probe starts
  // in the first frame with the score's bytes, on a worker of low priority.
  if (const platform::crdt::Doc* doc = d->annotations()) da::refresh_score_map(t.score_map, *doc);
  if (t.score_map_engine) {
    std::optional<std::chrono::milliseconds> again;
    d->with_session_no_records([&](da::DocumentSession& s, da::DocumentWorld& world) {
      again = da::score_map_frame(t.score_map, t.score_map_engine, s, world);
    });
    if (again) f.request_repaint_after(*again);
  }

  d->tick_hidden_bars();
  d->acoustic_turn_frame(f, true);
  collect_audition_verdicts(d, f);

  // The players the board owns: the room's auditions (their owner's), the chords row's chord (a
  // last repaint when it ends turns its Stop back into Play), then the staff tool's bar.
  if (d->room_audition_players()) f.request_repaint();
  {
    const instrument_steps::InstrumentPlayers players = d->advance_players();
    if (players.chord_sounding) f.request_repaint_after(std::chrono::milliseconds(50));
    else if (players.chord_ended) f.request_repaint();
    if (players.staff_playing) f.request_repaint();
  }

  if (d.chrome->current_tool == model::ToolType::PassageAudition) {
    if (d->passage_audition_frame()) f.request_repaint();
  } else {
    d->clear_audition();
  }
}

void timeline_step(TicksState& t, const Deps& d, platform::shell::Frame& f) {
  if (!d.board->frame) return;
  const double now_s = seconds_of(f.now());
  // The rehearsal timeline follows the open document, and while it plays moves on with the clock.
  if (t.timeline.open &&
      da::timeline_frame(t.timeline, *d->annotations(), has_pages(*d.pdf, *d.board), now_s,
                         [&d] { d->refresh_timeline_index(); }, [&d] { d->apply_timeline_lock(); }))
    f.request_repaint_after(std::chrono::milliseconds(16));
}

void install(TicksState& t, const Deps& d, frame::Registry& slots) {
  slots.bind("ticks", d.host.get());
  // The transposition's shortcut calls it through its own host.
  slots.bind("ticks", d.transposition.host.get());
  // The part-map editor, and the job that splits the score with its progress window.
  slots.window("Part map", frame::Modality::Modal, [&t] { return t.score_map.editor.has_value(); },
               frame::Blocks::Frame);
  slots.window("Score map job", frame::Modality::Modal, [&t] { return t.score_map.job.has_value(); },
               frame::Blocks::Frame);
  slots.keys(kKeys);
  // Hands-free listens first, before the room's messages and the metronome; with the board
  // hidden (a screen took the window) it listens with the board hidden.
  slots.fill("hands-free", [d](platform::shell::Frame& f) { hands_free_step(d, f); });
  slots.fill("ticks", [&t, d](platform::shell::Frame& f) { step(t, d, f); });
  slots.fill("recap replay", [&t, d](platform::shell::Frame& f) {
    if (d.board->frame) recap_replay(t, d, f);
  });
  slots.fill("rehearsal timeline", [&t, d](platform::shell::Frame& f) { timeline_step(t, d, f); });
  slots.handle(Command::ToggleTimeline, [&t, d](const Queued&, platform::shell::Frame&) {
    // The timeline walks the annotation document's history: without one there is none.
    if (d->annotations()) d->toggle_rehearsal_timeline();
  });
  slots.handle(Command::ToggleTransposition, [&t, d](const Queued&, platform::shell::Frame&) {
    ::client::transposition::toggle(t, d.transposition);
  });
  // The notice it flashes is stamped on the frames' clock (seconds since the window started), the
  // one the flash's age is read against, as the toolbox's and the pill's switches stamp it.
  slots.handle(Command::ToggleHandsFreePause, [d](const Queued&, platform::shell::Frame& f) {
    d->toggle_hands_free_pause(f.time());
  });
}

}  // namespace client::ticks
