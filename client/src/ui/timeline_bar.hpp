#pragma once
// The rehearsal timeline's bar and banner as values: the caption and banner texts, the moment
// format, the slider's geometry and pick, the keys' states and the bar's placement.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"
#include "shared/src/rehearsal_timeline/rehearsal_timeline.hpp"

namespace client::ui {

using theme::AppTheme;
using theme::Color32;
using theme::Rect;
using theme::Vec2;

using shared::rehearsal_timeline::RehearsalTimelineIndex;

// "%b %-d, %-I:%M:%S %p" in the local time zone; empty when the time is no date.
std::string format_moment(int64_t time_ms);
namespace timeline_bar {
// The texts of the index's dated marks at a position (none: the live present).
std::string caption(const RehearsalTimelineIndex& index, std::optional<uint64_t> position);
std::string banner_title(const RehearsalTimelineIndex& index, std::optional<uint64_t> position);
}  // namespace timeline_bar

inline constexpr Vec2 kSliderSize{220, 30};
struct SliderShape {
  float track_left = 0, track_right = 0, y = 0;
  float knob_x = 0;
  std::vector<float> ticks;  // x of each tick; none above 80 moments
};
SliderShape slider_shape(Rect rect, uint64_t total, uint64_t shown);
// The count picked by a click or drag at pointer x; none when there is nothing to pick.
std::optional<uint64_t> slider_pick(Rect rect, uint64_t total, float pointer_x);

struct TimelineKeyState {
  bool start, back, play, forward, present;  // enabled
};
TimelineKeyState timeline_keys(uint64_t total, uint64_t shown);
// Centre-bottom point of the bar; narrow windows lift it over the bottom bar.
Vec2 timeline_bar_anchor(Rect free_area);
inline uint8_t next_speed(uint8_t speed) { return static_cast<uint8_t>((speed + 1) % 3); }
const char* speed_label(uint8_t speed);
// Milliseconds between two moments during playback: 250, 125, 62.
inline uint32_t step_interval_ms(uint8_t speed) { return 250u >> speed; }

struct TimelineColors {
  Color32 accent, muted, faint, track, surface, banner;
};
TimelineColors timeline_colors(std::optional<AppTheme> theme);

}  // namespace client::ui
