#include "client/src/ui/chrome/grip.hpp"

#include <algorithm>

namespace client::ui::chrome {

GripDots grip_dots(theme::Rect r, float hover, theme::AppTheme t) {
  using theme::rgb;
  static constexpr std::array<theme::Color32, theme::kThemeCount> rest = {rgb(0x96, 0x8E, 0x84), rgb(0x58, 0x58, 0x5D),
                                                                          rgb(0x63, 0x55, 0x46), rgb(0x63, 0x55, 0x46),
                                                                          rgb(0x4A, 0x5E, 0x76)};
  static constexpr std::array<theme::Color32, theme::kThemeCount> active = {
      rgb(0xD2, 0xA0, 0x5C), rgb(0x56, 0x56, 0x5A), rgb(0x94, 0x55, 0x17), rgb(0x94, 0x55, 0x17),
      rgb(0x1C, 0x69, 0xC4)};
  const float h = std::clamp(hover, 0.0f, 1.0f);
  const std::size_t i = theme::theme_index(t);
  GripDots d;
  d.color = theme::lerp_opaque(rest[i], active[i], h);
  d.radius = 1.4f + 0.3f * h;
  const theme::Vec2 c = r.center();
  std::size_t k = 0;
  for (float dy : {-2.5f, 2.5f})
    for (float dx : {-5.0f, 0.0f, 5.0f}) d.centers[k++] = {c.x + dx, c.y + dy};
  return d;
}

}  // namespace client::ui::chrome
