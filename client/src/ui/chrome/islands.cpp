/*
 * Keeps what the floating islands share in the toolkit's temporary memory, under fixed ids. A
 * frame starts by clearing the two rectangle lists; islands and controls then add themselves, and
 * lookups see only what has been recorded so far. Board positions reported each frame become a
 * time of last movement, from which the hold and the dim factor are derived.
 */
#include "client/src/ui/chrome/islands.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/theme/style.hpp"

namespace client::ui::chrome {

namespace {
// The fixed ids of the other values in the toolkit's temporary memory.
constexpr uint32_t kBoardMotionId = 0x15a1d003;
constexpr uint32_t kScrollDimId = 0x15a1d004;
constexpr uint32_t kScrollAnimationId = 0x15a1d005;

// Stamps and comparisons both read this clock, so their differences are valid. A null context
// means the current one.
double input_time(ImGuiContext* ctx) { return ctx ? ctx->Time : ImGui::GetTime(); }

// The toolkit's animations run in the current context.
class CurrentContext {
 public:
  // The earlier context is saved before the switch and restored on leaving the scope, early
  // returns included. A null argument changes nothing.
  explicit CurrentContext(ImGuiContext* ctx) : previous_(ImGui::GetCurrentContext()) {
    if (ctx) ImGui::SetCurrentContext(ctx);
  }
  ~CurrentContext() { ImGui::SetCurrentContext(previous_); }
  CurrentContext(const CurrentContext&) = delete;
  CurrentContext& operator=(const CurrentContext&) = delete;

 private:
  ImGuiContext* previous_;
};
}  // namespace

void begin_frame(ImGuiContext* ctx) {
  theme::temp_value<Islands>(ctx, kIslandsId).clear();
  theme::temp_value<ChromeRects>(ctx, kChromeRectsId).clear();
}

void note_rect(ImGuiContext* ctx, std::string_view name, Rect rect) {
  theme::temp_value<ChromeRects>(ctx, kChromeRectsId).push_back({std::string(name), rect});
}

// Being in both lists, an island is found by name and also counts in `covers`; a rectangle given
// only to `note_rect` does not.
void note_island(ImGuiContext* ctx, std::string_view name, Rect rect) {
  note_rect(ctx, name, rect);
  theme::temp_value<Islands>(ctx, kIslandsId).push_back(rect);
}

std::optional<Rect> rect_of(ImGuiContext* ctx, std::string_view name) {
  if (const ChromeRects* drawn = theme::temp_peek<ChromeRects>(ctx, kChromeRectsId))
    for (const auto& r : *drawn)
      if (r.name == name) return r.rect;
  return std::nullopt;
}

bool covers(ImGuiContext* ctx, Vec2 p) {
  const Islands* shown = theme::temp_peek<Islands>(ctx, kIslandsId);
  return shown && std::any_of(shown->begin(), shown->end(), [&](const Rect& r) { return r.contains(p); });
}

bool note_board_position(ImGuiContext* ctx, float x, float y) {
  BoardMotion& m = theme::temp_value<BoardMotion>(ctx, kBoardMotionId);
  // The first report has no earlier position and so never counts as movement. A shift of 0.04
  // stays under the threshold, one of 0.06 exceeds it.
  const bool moved = m.last_position && (std::fabs(m.last_position->x - x) > kMotionThreshold ||
                                         std::fabs(m.last_position->y - y) > kMotionThreshold);
  // The count is read before it drops: from 2, two reports are ignored and the third counts. The
  // position is stored even then, so the ignored shift is not seen later as movement.
  const uint8_t s = m.settle;
  if (m.settle > 0) --m.settle;
  m.last_position = Vec2{x, y};
  if (!moved || s != 0) return false;
  m.last_motion = input_time(ctx);
  const CurrentContext in(ctx);
  theme::request_repaint_after(kMotionHold);
  return true;
}

void settle_board_motion(ImGuiContext* ctx) { theme::temp_value<BoardMotion>(ctx, kBoardMotionId).settle = 2; }

BoardMotion board_motion(ImGuiContext* ctx) {
  const BoardMotion* m = theme::temp_peek<BoardMotion>(ctx, kBoardMotionId);
  return m ? *m : BoardMotion{};
}

// Times on the input clock carry rounding: 0.18 s measured as 0.17999999 still counts as 0.18.
std::optional<double> motion_hold_left(ImGuiContext* ctx) {
  const BoardMotion m = board_motion(ctx);
  if (!m.last_motion) return std::nullopt;
  const double left = kMotionHold - (input_time(ctx) - *m.last_motion);
  if (left <= 1e-9) return std::nullopt;
  return left;
}

void set_scrolling(ImGuiContext* ctx) {
  const bool moving = motion_hold_left(ctx).has_value();
  const CurrentContext in(ctx);
  const float t = theme::animate_bool(kScrollAnimationId, moving, static_cast<float>(kDimTransition));
  // Halfway through the transition t is 0.5 and the factor 0.75.
  theme::temp_value<float>(ctx, kScrollDimId) = 1.0f - 0.5f * t;
}

std::optional<float> scroll_dim(ImGuiContext* ctx) {
  const float* dim = theme::temp_peek<float>(ctx, kScrollDimId);
  if (!dim) return std::nullopt;
  return *dim;
}

Color32 border_color(AppTheme t) {
  static constexpr std::array<Color32, theme::kThemeCount> k = {
      theme::rgb(0x5A, 0x4A, 0x38), theme::rgb(0xD2, 0xD2, 0xD7), theme::rgb(0xD8, 0xC8, 0xB0),
      theme::rgb(0xD8, 0xC8, 0xB0), theme::rgb(0xCC, 0xDA, 0xEA)};
  return k[theme::theme_index(t)];
}

Rect pill_divider_bar(Rect a) {
  // An allocation 34 high gives a bar of 24; below 10 the height stops at zero instead of turning
  // negative.
  const float h = std::max(0.0f, a.height() - 10);
  const Vec2 c = a.center();
  return {{c.x - 0.5f, c.y - h / 2}, {c.x + 0.5f, c.y + h / 2}};
}

Rect rail_divider_line(Rect a) {
  const Vec2 c = a.center();
  return {{c.x - 14, c.y - 0.5f}, {c.x + 14, c.y + 0.5f}};
}

}  // namespace client::ui::chrome
