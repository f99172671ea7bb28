/*
 * Keeps the rectangles drawn in a frame and works out how far the chrome dims while the board
 * scrolls. begin_frame empties both lists, so it has to run before the frame's first note; rect_of
 * and covers see just what has been noted since. note_board_position stamps the time of a
 * movement, board_moving compares that stamp with the clock, and set_scrolling turns the answer
 * into a dim factor.
 */
#include "client/src/chrome/islands.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace client::chrome {

void begin_frame(ChromeRegistry& reg) {
  reg.islands.clear();
  reg.rects.clear();
  reg.begun = true;
}

void note_rect(ChromeRegistry& reg, std::string_view name, Rect rect) {
  reg.rects.push_back({std::string(name), rect});
}

void note_island(ChromeRegistry& reg, std::string_view name, Rect rect) {
  note_rect(reg, name, rect);
  reg.islands.push_back(rect);
}

std::optional<Rect> rect_of(const ChromeRegistry& reg, std::string_view name) {
  for (const auto& r : reg.rects)
    if (r.name == name) return r.rect;
  return std::nullopt;
}

bool covers(const ChromeRegistry& reg, Vec2 p) {
  return std::any_of(reg.islands.begin(), reg.islands.end(), [&](const Rect& r) { return r.contains(p); });
}

bool note_board_position(BoardMotion& m, float x, float y, double now) {
  // The first report has no earlier position to compare with, so it never counts as movement.
  const bool moved = m.last_position && (std::fabs(m.last_position->x - x) > kMotionThreshold ||
                                         std::fabs(m.last_position->y - y) > kMotionThreshold);
  // Each report uses up one settle, and the value from before the decrement decides: with settle
  // at 2, the next two reports cannot count, yet they still update the position, so the jump is
  // not seen later.
  const uint8_t s = m.settle;
  if (m.settle > 0) --m.settle;
  m.last_position = Vec2{x, y};
  if (moved && s == 0) {
    m.last_motion = now;
    return true;
  }
  return false;
}

// Times on the input clock carry rounding: 0.18 s measured as 0.17999999 still counts as 0.18.
bool board_moving(const BoardMotion& m, double now) {
  return m.last_motion && (now - *m.last_motion) < kMotionHold - 1e-9;
}

float set_scrolling(ScrollDim& d, const BoardMotion& m, double now) {
  const bool moving = board_moving(m, now);
  const double dt = d.last_frame ? std::max(0.0, now - *d.last_frame) : 0.0;
  d.last_frame = now;
  const bool turned = moving != d.towards_moving;
  d.towards_moving = moving;
  // A frame 0.03 s after the last adds 0.03 / 0.15 = 0.2 to t, taking dim from 1 to 0.9.
  const float step = turned ? 0.0f : static_cast<float>(dt / kDimTransition);
  d.t = moving ? std::min(1.0f, d.t + step) : std::max(0.0f, d.t - step);
  d.dim = 1.0f - 0.5f * d.t;
  return *d.dim;
}

bool dim_fading(const ScrollDim& d) { return d.towards_moving ? d.t < 1.0f : d.t > 0.0f; }

Color32 border_color(AppTheme t) {
  static constexpr std::array<Color32, theme::kThemeCount> k = {
      theme::rgb(0x5A, 0x4A, 0x38), theme::rgb(0xD2, 0xD2, 0xD7), theme::rgb(0xD8, 0xC8, 0xB0),
      theme::rgb(0xD8, 0xC8, 0xB0), theme::rgb(0xCC, 0xDA, 0xEA)};
  return k[theme::theme_index(t)];
}

Rect pill_divider_bar(Rect a) {
  const float h = std::max(0.0f, a.height() - 10);
  const Vec2 c = a.center();
  return {{c.x - 0.5f, c.y - h / 2}, {c.x + 0.5f, c.y + h / 2}};
}

Rect rail_divider_line(Rect a) {
  const Vec2 c = a.center();
  return {{c.x - 14, c.y - 0.5f}, {c.x + 14, c.y + 0.5f}};
}

}  // namespace client::chrome
