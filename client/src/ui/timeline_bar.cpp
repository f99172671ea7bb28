/*
 * Turns a position in the rehearsal's dated marks into what the bar and banner show: texts, slider
 * geometry, enabled keys, placement and colours. The functions keep no state, so a caller passes
 * the same total and shown count to the slider and the keys to have them agree. slider_shape maps
 * a count to an x and slider_pick maps an x back to a count, which is why both inset the track by
 * the same 8 points.
 */
#include "client/src/ui/timeline_bar.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

namespace client::ui {

std::string format_moment(int64_t ms) {
  // Plain division rounds toward zero and would put -1 ms in second 0. Here -1 and -1000 both give
  // -1, and -1001 gives -2. Adding 1 before negating also keeps the smallest int64 from
  // overflowing.
  const int64_t secs = ms >= 0 ? ms / 1000 : -((-(ms + 1)) / 1000) - 1;  // floor
  const std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  // localtime_r returns null when the year does not fit its field, and the caller then gets an
  // empty string.
  if (!localtime_r(&t, &tm)) return {};
  // The calendar of dates shown here spans years -262143 to 262143.
  if (tm.tm_year + 1900L > 262143 || tm.tm_year + 1900L < -262143) return {};
  char buf[64];
  const std::size_t n = std::strftime(buf, sizeof buf, "%b %-d, %-I:%M:%S %p", &tm);
  return std::string(buf, n);
}

namespace timeline_bar {

std::string caption(const RehearsalTimelineIndex& index, std::optional<uint64_t> position) {
  const std::size_t total = index.stamps.size();
  if (total == 0) return "No dated marks yet";
  // No position means the live present, which counts every mark: with five marks it reads "Present
  // · 5 of 5".
  if (!position) return fmt::format("Present \u00B7 {} of {}", total, total);
  const auto* newest = index.newest_visible(position);
  const auto moment = index.shown_timestamp(position);
  // Without both a visible mark and a shown time, the position lies before the first mark and the
  // count is given as 0.
  if (newest && moment)
    return fmt::format("{} of {} \u00B7 {} \u00B7 {}", index.position(position), total, newest->kind,
                       format_moment(static_cast<int64_t>(*moment)));
  return fmt::format("0 of {} \u00B7 Before the first mark", total);
}

std::string banner_title(const RehearsalTimelineIndex& index, std::optional<uint64_t> position) {
  const auto moment = index.shown_timestamp(position);
  if (!moment) return "Rehearsal History (before the first mark)";
  return fmt::format("Rehearsal History ({})", format_moment(static_cast<int64_t>(*moment)));
}

}  // namespace timeline_bar

SliderShape slider_shape(Rect r, uint64_t total, uint64_t shown) {
  SliderShape s;
  s.track_left = r.min.x + 8;
  s.track_right = r.max.x - 8;
  s.y = r.center().y;
  // Set before the early return so that an empty timeline rests its knob at the left end and never
  // divides by zero.
  s.knob_x = s.track_left;
  if (total == 0) return s;
  const float span = s.track_right - s.track_left;
  // For a rect from x 0 to 220 the track runs from 8 to 212, so 1 of 4 puts the knob at 8 + 204 /
  // 4 = 59.
  s.knob_x = s.track_left + span * static_cast<float>(static_cast<double>(shown) / static_cast<double>(total));
  // Both ends get a tick, so a total of 80 yields 81 of them.
  if (total <= 80)
    for (uint64_t i = 0; i <= total; ++i)
      s.ticks.push_back(s.track_left + span * static_cast<float>(static_cast<double>(i) / static_cast<double>(total)));
  return s;
}

std::optional<uint64_t> slider_pick(Rect r, uint64_t total, float x) {
  if (total == 0) return std::nullopt;
  const double g = r.min.x + 8, h = r.max.x - 8;
  // The divisor is at least 1, which covers a rect too narrow for its insets, and the clamp sends
  // a pointer off the track to the nearest end. On a 0 to 220 rect with a total of 4, x = 100
  // gives 92 / 204 = 0.45, then 1.8, which rounds to 2.
  const double u = std::clamp((x - g) / std::max(h - g, 1.0), 0.0, 1.0);
  return static_cast<uint64_t>(std::round(u * static_cast<double>(total)));
}

TimelineKeyState timeline_keys(uint64_t total, uint64_t shown) {
  const bool marks = total > 0;
  // Play stays enabled at the newest mark, where forward and present are off.
  return {marks && shown > 0, marks && shown > 0, marks, marks && shown < total, shown < total};
}

Vec2 timeline_bar_anchor(Rect fa) { return {fa.center().x, fa.max.y - 12 - (fa.width() < 980 ? 48.0f : 0.0f)}; }

const char* speed_label(uint8_t speed) {
  switch (speed) {
    case 1: return "2x";
    case 2: return "4x";
    default: return "1x";
  }
}

TimelineColors timeline_colors(std::optional<AppTheme> t) {
  using theme::rgb;
  // Rows are looked up by theme_index and must stay in its order; columns follow the field order
  // of TimelineColors.
  static constexpr std::array<TimelineColors, theme::kThemeCount> k = {{
      {rgb(0xD2, 0xA0, 0x5C), rgb(0x96, 0x8E, 0x84), rgb(0x73, 0x6B, 0x62), rgb(0x2E, 0x27, 0x21),
       rgb(0x1A, 0x16, 0x13), rgb(0xF0, 0xAC, 0x3C)},
      {rgb(0x56, 0x56, 0x5A), rgb(0x58, 0x58, 0x5D), rgb(0x74, 0x74, 0x7A), rgb(0xDE, 0xDE, 0xE3),
       rgb(0xFF, 0xFF, 0xFF), rgb(0x96, 0x56, 0x00)},
      {rgb(0x94, 0x55, 0x17), rgb(0x63, 0x55, 0x46), rgb(0x7D, 0x6D, 0x5C), rgb(0xC8, 0xB6, 0x9A),
       rgb(0xFA, 0xF5, 0xED), rgb(0x96, 0x56, 0x00)},
      {rgb(0x94, 0x55, 0x17), rgb(0x63, 0x55, 0x46), rgb(0x7D, 0x6D, 0x5C), rgb(0xC8, 0xB6, 0x9A),
       rgb(0xFA, 0xF5, 0xED), rgb(0x96, 0x56, 0x00)},
      {rgb(0x1C, 0x69, 0xC4), rgb(0x4A, 0x5E, 0x76), rgb(0x6E, 0x82, 0x9C), rgb(0xBC, 0xCE, 0xE2),
       rgb(0xF8, 0xFB, 0xFF), rgb(0x96, 0x56, 0x00)},
  }};
  return k[theme::theme_index(t.value_or(theme::kDefaultTheme))];
}

}  // namespace client::ui
