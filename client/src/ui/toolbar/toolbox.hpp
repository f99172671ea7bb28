#pragma once
// The top strip's memory and what its clicks do: the fields of the application the strip reads
// and writes, the operations of lessons, score playback and the page view it calls (each answers
// "not available" until its module hands in the real one), and the step that carries out one
// frame's report.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/src/result.hpp"
#include "client/src/ui/toolbar/page_turn.hpp"
#include "client/src/ui/toolbar/strip.hpp"
#include "shared/src/audition/tempo.hpp"

namespace client::ui::toolbar {

// The score player's tempo and speed helpers.
using shared::audition::clamp_base_bpm;
using shared::audition::clamp_speed;
using shared::audition::speed_label;

// The operations the strip calls outside itself.
struct ToolboxCalls {
  // Lessons and rooms.
  std::function<void()> end_guest_lesson;
  std::function<uint32_t()> lesson_activity;
  std::function<void()> close_to_dashboard;
  // Score playback.
  std::function<base::Result<void>()> toggle_score_playback;
  std::function<void(bool)> set_play_doubtful_bars;
  std::function<void(uint16_t)> set_score_tempo;
  std::function<void()> jump_score_to_beginning;
  // The page view: a zoom the user chose, and a viewer zoom span to publish in the room.
  std::function<void(float zoom)> note_user_zoom_change;
  std::function<void(float span)> write_viewer_zoom_span;
  std::function<void()> request_repaint;
};
// Every call answers "not available" (or does nothing); lesson activity is 0.
ToolboxCalls unavailable_calls();
inline constexpr std::string_view kNotAvailable = "Score playback is not available yet.";

// The application's fields that the strip reads and writes.
struct StripState {
  // Room and document.
  std::optional<std::string> room_code;
  std::optional<std::string> room_name;
  std::optional<std::string> pdf_path;
  std::optional<std::string> loaded_pdf_path;
  uint8_t room_role = 0;
  std::optional<std::string> guest_lesson_room;
  bool signed_in = false;
  bool show_close_prompt = false;
  bool close_prompt_offered = false;
  // Preferences window: open flag and the view state of one opening.
  bool preferences_open = false;
  uint32_t preferences_view = 0;
  // Page turning.
  bool hands_free_enabled = false;  // a copy of the hands-free setting
  std::string preferences_keys;  // the keys of the preferences as the gear's tool tip shows them
  bool acoustic_enabled = false;
  float acoustic_min_confidence = 0.82f;
  std::size_t page_count = 0;
  bool reading_present = false;
  bool reading_is_examined = false;
  Followable followable = Followable::Unknown;
  // Zoom.
  float zoom = 1.0f;
  double last_zoom_change = 0;
  // Score playback.
  bool player_exists = false;
  bool player_paused = false;
  bool reading_job_running = false;
  uint8_t reading_playable = 2;
  bool hidden_bars_playing = false;  // the notes under a masking tape are playing
  bool playback_menu_open = false;
  bool play_doubtful_bars = true;
  uint16_t audition_bpm = 100;
  // Following a presenter.
  bool presenter_active = false;
  std::optional<float> own_zoom_span;
  std::optional<float> presenter_zoom_span;
  std::optional<double> pending_span_write;
  std::optional<AppTheme> theme;
};

// What the user did in the strip this frame, and what the layout decided.
struct StripReport {
  bool close = false, preferences = false, eye = false, ear = false;
  bool zoom_in = false, zoom_out = false;
  std::optional<long> field;  // the zoom field's edited percentage
  bool play = false, badge = false;
  // Layout.
  float menu_right = 0, cluster_left = 0;
  bool playback_shown = false;   // the play key
  bool play_menu_shown = false;  // the playback options key
  bool badge_shown = false;
  std::optional<std::string> title;  // as painted (shortened)
};

// Carries out one frame's report; `now` is the input time in seconds. An error of a call is
// returned for the status toast.
std::optional<std::string> apply_strip_report(StripState& s, const StripReport& r, HandsFree& hands_free,
                                              ListenerHub& hub, const ToolboxCalls& calls, double now);

}  // namespace client::ui::toolbar
