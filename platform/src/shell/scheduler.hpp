#pragma once
// When the window runs a frame and when it calls App::save. Pure: it is told the time, so the
// real event loop and the headless harness (with its fake clock) share it and tests need no
// sleeping.
#include <optional>

#include "platform/src/shell/app.hpp"

namespace platform::shell {

class FrameScheduler {
 public:
  // ImGui lays out some things (auto-sized windows, hover states) one frame late, so a frame that
  // saw input may be followed by up to this many more: each only while the frame before it
  // changed what the window shows or what the toolkit tracks (frame_finished).
  static constexpr int kSettleFrames = 2;

  FrameScheduler(Instant start, Duration autosave_interval);

  // Input arrived: a frame now, and the settle frames after it.
  void input_arrived();
  // The application asked for a frame as soon as possible / at the latest at `due`.
  void repaint_now();
  void repaint_at(Instant due);
  void absorb(const RepaintSignal::Pending& pending);

  bool frame_due(Instant now) const;
  // A frame starts at `now`: it answers every request made before it. Requests made while it
  // runs are for the next frame.
  void frame_started(Instant now);
  // The frame ended; `changed` says whether it differs from the one before it. A frame that
  // changed nothing leaves nothing to settle, so the settle frames still owed are dropped.
  void frame_finished(bool changed);

  bool save_due(Instant now) const;
  void saved(Instant now);
  void set_autosave_interval(Duration interval);
  Instant last_save() const { return last_save_; }

  // How long the loop may sleep at `now` before something is due: zero when a frame or a save is
  // due already. A save is always ahead, so there is always a limit.
  Duration wait_time(Instant now) const;

  std::optional<Instant> repaint_deadline() const { return due_; }
  bool repaint_requested() const { return now_requested_; }
  int settle_frames() const { return settle_; }

 private:
  Duration interval_;
  Instant last_save_;
  bool now_requested_ = true;  // the first frame
  int settle_ = kSettleFrames;
  std::optional<Instant> due_;
};

}  // namespace platform::shell
