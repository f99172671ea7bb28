#pragma once
// The calls the board's timed features make into subsystems that their state does not hold (the
// camera, the listener, the practice aids, the preferences window). Each owner sets its own,
// bound to its own state, when it is seeded; a hook not set is skipped.
#include <functional>

namespace platform::shell {
class Frame;
}

namespace client::ticks {

struct TickHooks {
  // Per-frame work of the hands-free camera; `board_shown` false when the frame ends before the
  // board is drawn.
  std::function<void(platform::shell::Frame&, bool board_shown)> hands_free_frame;
  // The pause key: flips the camera's pause (or, with hands-free off in its settings, says how to
  // turn it on).
  std::function<void(double now_s)> toggle_hands_free_pause;
  // The preferences window's state back to its first page, before it opens.
  std::function<void()> reset_preferences;
  // The cached reading of the open score, rebuilt when the kept overrides change.
  std::function<void()> tick_hidden_bars;
  // The room's audition players, its timed notice and a remote audition moved on (each dropped at
  // its end); true when a repaint is wanted.
  std::function<bool()> room_audition_players;
  // Per-frame work of the listening page turn; `board_shown` false when the frame ends before the
  // board is drawn.
  std::function<void(platform::shell::Frame&, bool board_shown)> acoustic_turn_frame;
  // Finished audition verdicts applied; true while some are still pending.
  std::function<bool()> tick_audition_verdicts;
  // One frame of the passage audition while its tool is in hand and its option on; true when a
  // repaint is wanted.
  std::function<bool()> passage_audition_frame;
  // Any audition state dropped (another tool is in hand).
  std::function<void()> clear_audition;
};

}  // namespace client::ticks
