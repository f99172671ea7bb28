#pragma once
// The board's timed features, run each frame after the prologue and before the shortcuts: the
// hands-free camera and its pause key, the score map's probe and analysis, the hidden bars, the
// acoustic page turn, the audition verdicts, the players, the passage, a lesson recap's replay and
// the rehearsal timeline. None of it waits.
//
// The camera, the listener and the practice aids are subsystems of their own: each of their calls
// is made here, in its place and under its condition, through the features' host (`Deps`), bound
// once when they are installed.
#include <cstddef>
#include <memory>

#include "client/src/document_actions/session.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/transposition/transposition.hpp"

namespace platform::crdt {
class Doc;
}
namespace platform::shell {
class Frame;
}
namespace client::board {
struct BoardState;
}
namespace client::ui::chrome {
struct ChromeState;
}
namespace client::canvas {
struct DocumentState;
}
namespace client::rooms {
class StudentController;
}

namespace client::ticks {
struct TicksState;
}
namespace client::frame {
extern template struct StateFree<::client::ticks::TicksState>;
}  // namespace client::frame

namespace client::ticks {

using ::client::transposition::SessionCall;

// What the timed features ask of the others through small calls; what is replaced while the
// program runs is asked for each time.
class Host {
 public:
  virtual ~Host() = default;
  // The annotation document shown; none before one is made.
  virtual platform::crdt::Doc* annotations() const = 0;
  // The comment's text input: whether it is open, and closing it without storing it.
  virtual bool text_input_open() const = 0;
  virtual void close_text_input() const = 0;
  // The rehearsal timeline opened or closed, and the tool put away while it shows a past moment
  // (given back at the present): the application's own operations.
  virtual void toggle_rehearsal_timeline() const = 0;
  virtual void apply_timeline_lock() const = 0;
  // The timeline's index rebuilt when the document changed since it was built.
  virtual void refresh_timeline_index() const = 0;
  // Whether a room is in view, and the lessons' controller (a recap link's replay); none without.
  virtual bool in_room() const = 0;
  virtual rooms::StudentController* students() const = 0;
  // Runs a score-map call on the open document, lent to the session without its records.
  virtual void with_session_no_records(const SessionCall& call) const = 0;
  // The players the board's tools own, moved on by a frame.
  virtual instrument_steps::InstrumentPlayers advance_players() const = 0;
  // Per-frame work of the hands-free camera and of the listening page turn; `board_shown` false
  // when the frame ends before the board is drawn.
  virtual void hands_free_frame(platform::shell::Frame& f, bool board_shown) const = 0;
  virtual void acoustic_turn_frame(platform::shell::Frame& f, bool board_shown) const = 0;
  // The hidden bars of a tape sounding, whatever tool is in hand.
  virtual void tick_hidden_bars() const = 0;
  // Finished audition verdicts applied; true while some are still pending.
  virtual bool tick_audition_verdicts() const = 0;
  // The room's audition players, its timed notice and a remote audition moved on (each dropped at
  // its end); true when a repaint is wanted.
  virtual bool room_audition_players() const = 0;
  // One frame of the passage audition while its tool is in hand and its option on; true when a
  // repaint is wanted.
  virtual bool passage_audition_frame() const = 0;
  // Any audition state dropped (another tool is in hand).
  virtual void clear_audition() const = 0;
  // The pause key: flips the camera's pause (or, with hands-free off in its settings, says how to
  // turn it on).
  virtual void toggle_hands_free_pause(double now_s) const = 0;
};

// What the timed features read of the others and ask of them. The pointers are the application's
// states, which live as long as it does.
struct Deps {
  // The board: whether it is drawn this frame, its pages, the Mover's selection (which the
  // timeline's lock drops) and its toasts.
  board::BoardState* board = nullptr;
  // The tool in hand (the timeline's lock puts it away).
  ui::chrome::ChromeState* chrome = nullptr;
  // The open PDF's bytes.
  const canvas::DocumentState* pdf = nullptr;
  // The document commands' session: whether this user may only read the document.
  const document_actions::DocumentSession* session = nullptr;
  std::shared_ptr<const Host> host;
  // What the transposition is handed (its shortcut switches it).
  ::client::transposition::Deps transposition;
  const Host* operator->() const { return host.get(); }
};

// The state at start, freed by StateFree<TicksState> (ticks/ticks.cpp).
frame::OwnedState<TicksState> make_state();

// Frame step before the room's messages and the metronome: hands-free, with the board shown or,
// when the prologue drew the window, hidden.
void hands_free_step(const Deps& d, platform::shell::Frame& f);
// Frame step after them: the other timed features, in their order (only the listener's frame
// when the prologue drew the window).
void step(TicksState& t, const Deps& d, platform::shell::Frame& f);
// Frame step after the commands: the rehearsal timeline follows the open document and moves on
// while it plays (nothing when the prologue drew the window).
void timeline_step(TicksState& t, const Deps& d, platform::shell::Frame& f);
// Whether a PDF is open with its pages on the board.
bool has_pages(const canvas::DocumentState& pdf, const board::BoardState& board);
// The rehearsal timeline opened or closed (its shortcut and menu).
void toggle_rehearsal_timeline(TicksState& t, const Deps& d);
// The tool put away and the editing stopped while a past moment is shown; the tool given back at
// the present.
void apply_timeline_lock(TicksState& t, const Deps& d);
void refresh_timeline_index(TicksState& t, const Deps& d);
// Whether the timeline holds the view at a past moment (the board's marks and undo wait).
bool timeline_locked(const TicksState& t);
// Whether the score map shows the full score (no part chosen).
bool full_score_shown(const TicksState& t);
// Fills the "ticks" slot with the step, and carries out ToggleTimeline, ToggleTransposition and
// ToggleHandsFreePause, with their keys.
void install(TicksState& t, const Deps& d, frame::Registry& slots);

}  // namespace client::ticks
