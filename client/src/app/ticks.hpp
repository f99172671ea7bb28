#pragma once
// The board's timed features, run each frame after the prologue and before the shortcuts: the
// hands-free camera and its pause key, the preferences key, the score map's probe and analysis,
// the hidden bars, the acoustic page turn, the audition verdicts, the players, the passage, score playback,
// the bar fixer's session, a lesson recap's replay and the rehearsal timeline. None of it waits.
//
// The camera, the listener, the practice aids and the preferences window are subsystems of their
// own that this object does not hold yet: each of their calls is made here, in its place and under
// its condition, through `TickHooks`, which does nothing until its owner sets it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "client/src/app/frame_step.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/document_actions/timeline.hpp"
#include "client/src/document_actions/transposition.hpp"
#include "client/src/tools/tool_type.hpp"

namespace client::app {

class PdfViewerApp;

struct TickHooks {
  // Per-frame work of the hands-free camera, with the board shown.
  std::function<void(PdfViewerApp&, bool board_shown)> hands_free_frame;
  // The pause key: flips the camera's pause (or, with hands-free off in its settings, says how to
  // turn it on).
  std::function<void(PdfViewerApp&, double now_s)> toggle_hands_free_pause;
  // The preferences window's state back to its first page, before it opens.
  std::function<void(PdfViewerApp&)> reset_preferences;
  // The cached reading of the open score, rebuilt when the kept overrides change.
  std::function<void(PdfViewerApp&)> tick_hidden_bars;
  // The room's audition players, its timed notice and a remote audition moved on (each dropped at
  // its end); true when a repaint is wanted.
  std::function<bool(PdfViewerApp&)> room_audition_players;
  // Per-frame work of the listening page turn, with the board shown.
  std::function<void(PdfViewerApp&, bool board_shown)> acoustic_turn_frame;
  // Finished audition verdicts applied; true while some are still pending.
  std::function<bool(PdfViewerApp&)> tick_audition_verdicts;
  // One frame of the passage audition while its tool is in hand and its option on; true when a
  // repaint is wanted.
  std::function<bool(PdfViewerApp&)> passage_audition_frame;
  // Any audition state dropped (another tool is in hand).
  std::function<void(PdfViewerApp&)> clear_audition;
  // One frame of score playback; true when a repaint is wanted soon.
  std::function<bool(PdfViewerApp&)> score_playback_frame;
  // The bar fixer: its session forgotten when the tool goes to or from it, and its frame while in
  // hand (true when a repaint is wanted).
  std::function<void(PdfViewerApp&)> forget_bar_fixer_session;
  std::function<bool(PdfViewerApp&)> bar_fixer_frame;
  // The transposition window's two fixes: the bar fixer opened on the first doubtful bar, or on
  // the first bar left as printed.
  std::function<void(PdfViewerApp&)> fix_first_doubtful_bar;
  std::function<void(PdfViewerApp&)> fix_first_bar_left_as_printed;
};

struct TicksState {
  document_actions::RehearsalTimeline timeline;
  document_actions::ScoreMapState score_map;
  // What reads a PDF's systems for the score map; none on this build, so no probe starts.
  std::shared_ptr<const document_actions::ScoreMapEngine> score_map_engine;
  // The printed score in another key: its state, the engine that reads and moves the notes (none
  // on this build, so the view never opens) and the score's reading as the engine gave it.
  document_actions::Transposition transposition;
  std::shared_ptr<document_actions::TransposeEngine> transpose_engine;
  std::shared_ptr<const document_actions::Reading> reading;
  bool preferences_open = false;
  // The tool in hand in the last frame, to see the bar fixer taken up or put down.
  std::optional<tools::ToolType> last_tool;
  TickHooks hooks;
};

namespace ticks {

// Frame step: the timed features, in their order (nothing when the prologue drew the window).
void board_ticks(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);

// The rehearsal timeline opened or closed (its shortcut and menu).
void toggle_rehearsal_timeline(PdfViewerApp& app);
// The transposition view switched (its shortcut): off when on; else refreshed, switched on with
// every page chosen.
void toggle_transposition(PdfViewerApp& app);
// Whether a reading of the score exists with notation read on at least one page.
bool notation_read(const PdfViewerApp& app);
// Frame step: the transposition kept in step with the score, and its window while open.
void transposition_window(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
// Whether the timeline holds the view at a past moment (the board's marks and undo wait).
bool timeline_locked(const PdfViewerApp& app);

}  // namespace ticks
}  // namespace client::app
