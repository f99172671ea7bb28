/*
 * Decides for each frame whether the two toasts are drawn, where they stand and in which colours,
 * and leaves the painting to the caller. The generic toast drops its pending message when its time
 * is up. The participant toast runs on an age measured from shown_at, which drives its opacity,
 * rise and next repaint. Both frame functions can empty the toast handed to them.
 */
#include "client/src/ui/chrome/toast.hpp"

#include <algorithm>
#include <array>

#include "shared/src/room_roster/room_roster.hpp"

namespace client::ui::chrome {

using theme::rgb;

std::optional<std::string> generic_toast_frame(PendingToast& p, double now) {
  if (!p.message || !p.posted_at) return std::nullopt;
  // The message ends at exactly 3 seconds; until then a copy is returned and the original stays
  // pending.
  if (now - *p.posted_at < kGenericToastSeconds) return p.message;
  p.message.reset();
  p.posted_at.reset();
  return std::nullopt;
}

ToastPlace generic_toast_place(Vec2 screen, float card_width, float padding) {
  ToastPlace p{generic_toast_origin(screen)};
  // On an 800-point screen room is 792 and the corner's x is 400: a 500-point card moves to 292,
  // while a 900-point card starts at 8 and, with padding 10, wraps at 764.
  const float room = screen.x - kToastMargin;
  if (p.origin.x + card_width <= room) return p;
  if (card_width <= room - kToastMargin) {
    p.origin.x = room - card_width;
    return p;
  }
  p.origin.x = kToastMargin;
  p.wrap = std::max(1.0f, room - kToastMargin - 2 * padding);
  return p;
}

ToastColors generic_toast_colors(AppTheme t) {
  static constexpr std::array<ToastColors, theme::kThemeCount> k = {{
      {rgb(0x20, 0x1B, 0x17), rgb(0xF2, 0xDD, 0xB8)},
      {rgb(0xEA, 0xEA, 0xED), rgb(0x12, 0x12, 0x14)},
      {rgb(0xEF, 0xE6, 0xD8), rgb(0x1C, 0x15, 0x0D)},
      {rgb(0xEF, 0xE6, 0xD8), rgb(0x1C, 0x15, 0x0D)},
      {rgb(0xE8, 0xF0, 0xF8), rgb(0x0E, 0x1A, 0x2A)},
  }};
  return k[theme::theme_index(t)];
}

float participant_opacity(double age) {
  if (age <= 0 || age >= kParticipantEnd) return 0;
  if (age < kParticipantFadeIn) return static_cast<float>(age / kParticipantFadeIn);
  if (age <= kParticipantSteady) return 1;
  // At age 3.4 this gives (3.6 - 3.4) / 0.4, half opacity.
  return static_cast<float>((kParticipantEnd - age) / (kParticipantEnd - kParticipantSteady));
}

float participant_rise(double age) { return shared::room_roster::toast_rise(age); }

std::optional<double> ParticipantToast::next_repaint(double now) const {
  const double age = now - shown_at;
  if (age >= kParticipantEnd) return std::nullopt;
  if (age < kParticipantFadeIn || age >= kParticipantSteady) return 0.0;
  return kParticipantSteady - age;
}

ParticipantFrame participant_toast_frame(std::optional<ParticipantToast>& toast, bool in_room, bool pressed, double now,
                                         std::optional<Rect> room_pill, Rect free_area) {
  ParticipantFrame f;
  if (!in_room) {
    toast.reset();
    return f;
  }
  if (!toast) return f;
  double age = now - toast->shown_at;
  if (age >= kParticipantEnd) {
    toast.reset();
    return f;
  }
  if (pressed && age < kParticipantSteady) {
    // Moving shown_at, and not just age, keeps the fade running on later frames. A press during
    // the fade fails the test above, so it cannot restart it.
    toast->shown_at = now - kParticipantSteady;
    age = kParticipantSteady;
  }
  f.draw = true;
  f.anchor =
      room_pill ? Vec2{room_pill->max.x, room_pill->min.y - 8} : Vec2{free_area.max.x - 12, free_area.max.y - 12};
  f.repaint_after = toast->next_repaint(now);
  return f;
}

ParticipantColors participant_colors(AppTheme t) {
  static constexpr std::array<ParticipantColors, theme::kThemeCount> k = {{
      {rgb(0xF2, 0xDD, 0xB8), rgb(0x96, 0x8E, 0x84), rgb(0xA7, 0xC8, 0x78)},
      {rgb(0x12, 0x12, 0x14), rgb(0x58, 0x58, 0x5D), rgb(0x3D, 0x78, 0x28)},
      {rgb(0x1C, 0x15, 0x0D), rgb(0x63, 0x55, 0x46), rgb(0x38, 0x75, 0x22)},
      {rgb(0x1C, 0x15, 0x0D), rgb(0x63, 0x55, 0x46), rgb(0x38, 0x75, 0x22)},
      {rgb(0x0E, 0x1A, 0x2A), rgb(0x4A, 0x5E, 0x76), rgb(0x20, 0x84, 0x4C)},
  }};
  return k[theme::theme_index(t)];
}

}  // namespace client::ui::chrome
