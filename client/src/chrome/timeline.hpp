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

namespace client::chrome {

using theme::AppTheme;
using theme::Color32;
using theme::Rect;
using theme::Vec2;

// What the bar and the banner show of the timeline's index of dated marks at the position shown
// (the index itself is the document's; its owner reads these off it).
struct TimelineShown {
  uint64_t total = 0;  // moments (distinct times of the marks)
  uint64_t shown = 0;  // moments at or before the position: all of them at the live present
  bool live = true;    // no past moment chosen
  std::optional<std::string> newest_label;  // the kind of the newest mark shown
  std::optional<int64_t> moment;            // the newest moment shown, ms since 1970 UTC
};

// "%b %-d, %-I:%M:%S %p" in the local time zone; empty when the time is no date.
std::string format_moment(int64_t time_ms);
namespace timeline_bar {
std::string caption(const TimelineShown& shown);
std::string banner_title(const TimelineShown& shown);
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

}  // namespace client::chrome
