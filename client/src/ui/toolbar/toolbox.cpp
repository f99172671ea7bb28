/*
 * Turns one frame's strip report into changes of the application's fields and calls to operations
 * outside the strip. The blocks run in a fixed order and none returns early, so several clicks can
 * take effect in the same frame. Only a failed playback toggle produces an error for the caller.
 */
#include "client/src/ui/toolbar/toolbox.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace client::ui::toolbar {

ToolboxCalls unavailable_calls() {
  ToolboxCalls c;
  c.end_guest_lesson = [] {};
  c.lesson_activity = [] { return uint32_t{0}; };
  c.close_to_dashboard = [] {};
  // Unlike the other defaults this one fails, so a press of play yields a message instead of
  // silence.
  c.toggle_score_playback = []() -> base::Result<void> { return base::err(std::string(kNotAvailable)); };
  c.set_play_doubtful_bars = [](bool) {};
  c.set_score_tempo = [](uint16_t) {};
  c.jump_score_to_beginning = [] {};
  c.note_user_zoom_change = [](float) {};
  c.write_viewer_zoom_span = [](float) {};
  c.request_repaint = [] {};
  return c;
}

namespace {
template <class F, class... A>
void call(const F& f, A&&... a) {
  // Invoking an empty std::function throws, so an unset operation is skipped here.
  if (f) f(std::forward<A>(a)...);
}
}  // namespace

std::optional<std::string> apply_strip_report(StripState& s, const StripReport& r, HandsFree& hands_free,
                                              ListenerHub& hub, const ToolboxCalls& calls, double now) {
  std::optional<std::string> error;
  if (r.close) {
    const CloseContext ctx{s.room_code, s.guest_lesson_room, s.room_role, s.close_prompt_offered, s.signed_in};
    switch (close_step(ctx, calls.lesson_activity)) {
      case CloseStep::EndGuestLesson: call(calls.end_guest_lesson); break;
      case CloseStep::CloseToDashboard: call(calls.close_to_dashboard); break;
      case CloseStep::OfferRecap:
        s.show_close_prompt = true;
        s.close_prompt_offered = true;
        break;
    }
  }
  if (r.preferences) {
    // The view state restarts only on opening; pressing the gear while the window is open leaves
    // it alone.
    if (!s.preferences_open) s.preferences_view = 0;
    s.preferences_open = true;
  }
  if (r.eye) {
    hands_free.toggle_pause(s.hands_free_enabled, now);
    call(calls.request_repaint);
  }
  if (r.ear) {
    // Followable::Unknown, or a reading not yet examined, still lets the ear toggle.
    const bool cannot_follow =
        s.reading_present && s.reading_is_examined && s.followable == Followable::No;
    if (!cannot_follow) {
      hub.set_paused(!hub.paused());
      call(calls.request_repaint);
    }
  }
  // Later inputs win: a field edit replaces a zoom-in step, and zoom-out then steps from that
  // result rather than from the stored zoom.
  std::optional<float> zoom;
  if (r.zoom_in) zoom = zoom_in_step(s.zoom);
  if (r.field) zoom = zoom_from_field(*r.field);
  if (r.zoom_out) zoom = zoom_out_step(zoom.value_or(s.zoom));
  if (zoom) {
    s.zoom = *zoom;
    s.last_zoom_change = now;
    call(calls.note_user_zoom_change, *zoom);
  }
  if (r.playback_shown && r.play && calls.toggle_score_playback) {
    auto done = calls.toggle_score_playback();
    if (!done) error = done.error();
  }
  if (r.badge) {
    if (const auto span = match_span(s.presenter_zoom_span)) {
      s.own_zoom_span = *span;
      // The span is published just below, so a write still pending is dropped.
      s.pending_span_write.reset();
      call(calls.write_viewer_zoom_span, *span);
    }
  }
  return error;
}

}  // namespace client::ui::toolbar
