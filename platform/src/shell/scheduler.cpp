/*
 * Decides when a frame or a save is due from the times it is given. Requests set a flag, a count
 * of settle frames or a deadline; frame_started uses them up, and wait_time turns what remains
 * into a sleep.
 */
#include "platform/src/shell/scheduler.hpp"

#include <algorithm>

namespace platform::shell {

FrameScheduler::FrameScheduler(Instant start, Duration autosave_interval)
    : interval_(std::max(autosave_interval, Duration(std::chrono::milliseconds(1)))), last_save_(start) {}

void FrameScheduler::input_arrived() {
  now_requested_ = true;
  settle_ = kSettleFrames;
}

void FrameScheduler::repaint_now() { now_requested_ = true; }

void FrameScheduler::repaint_at(Instant due) {
  // The earliest deadline wins; a later one never postpones it.
  if (!due_ || due < *due_) due_ = due;
}

void FrameScheduler::absorb(const RepaintSignal::Pending& pending) {
  if (pending.now) repaint_now();
  if (pending.due) repaint_at(*pending.due);
}

bool FrameScheduler::frame_due(Instant now) const { return now_requested_ || settle_ > 0 || (due_ && *due_ <= now); }

void FrameScheduler::frame_started(Instant now) {
  (void)now;
  // A settle frame is only owed when nothing else asked for this frame.
  if (!now_requested_ && settle_ > 0)
    --settle_;
  else if (now_requested_)
    now_requested_ = false;
  // Even a deadline still ahead is dropped, so whoever needs it asks again during or after this
  // frame.
  due_.reset();
}

void FrameScheduler::frame_finished(bool changed) {
  if (!changed) settle_ = 0;
}

bool FrameScheduler::save_due(Instant now) const { return now - last_save_ >= interval_; }

void FrameScheduler::saved(Instant now) { last_save_ = now; }

void FrameScheduler::set_autosave_interval(Duration interval) {
  // A zero interval would make a save due at every check.
  interval_ = std::max(interval, Duration(std::chrono::milliseconds(1)));
}

Duration FrameScheduler::wait_time(Instant now) const {
  if (frame_due(now) || save_due(now)) return Duration::zero();
  Instant next = last_save_ + interval_;
  // Last save at 0 s, interval 30 s, deadline 20 s: at 12 s the wait is 8 s.
  if (due_ && *due_ < next) next = *due_;
  return next - now;
}

}  // namespace platform::shell
