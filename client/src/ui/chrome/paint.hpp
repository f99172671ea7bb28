#pragma once
// What the chrome paints, as shapes: the rail key, the timeline slider, the grip's dots and the
// count badge. The toolkit side hands them to the draw list unchanged.
#include "client/src/ui/chrome/grip.hpp"
#include "client/src/ui/chrome/key.hpp"
#include "client/src/ui/chrome/overlays.hpp"
#include "client/src/ui/timeline_bar.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::ui::chrome {

// A glow's colour: the red, green and blue of `c` taken unmultiplied at an alpha worked out
// (rounded, at most 255) and premultiplied as the theme stores such a colour.
theme::Color32 glow_color(theme::Color32 c, double alpha);

// A key's body, glow and face for its rectangle, pointer state and hover value.
// `hover` is the key's hover animation (0..1); `hovered`, whether the pointer is on it now.
theme::Shapes key_shapes(const Key& key, Rect rect, bool held_down, float hover, bool hovered, AppTheme theme);
// The round add keys of the favourites rail and the notation toolbar: a glow under the body that
// grows with w (the larger of hover and pulse), the primary gradient, a thin edge and a plus in
// the lit ink. The favourites' glow is 8 + 10·w wide at (0.45·w + 0.55) of its alpha, the
// notation toolbar's 6 + 8·w at (0.5·w + 0.5).
struct AddKeyGlow {
  float blur_base = 8, blur_per_w = 10, alpha_floor = 0.55f;
};
inline constexpr AddKeyGlow kFavoritesAddGlow{8, 10, 0.55f};
inline constexpr AddKeyGlow kNotationAddGlow{6, 8, 0.5f};
// The arrange key's face: three lines across the middle of the box.
namespace favorites_rail {
void icon_arrange(theme::Shapes& out, Rect box, Color32 ink);
}
theme::Shapes add_key_shapes(Rect body, float hover, float w, bool hovered, AddKeyGlow glow, AppTheme theme);
// The alpha (0..255) of that glow.
float add_key_glow_alpha(AppTheme theme, float w, AddKeyGlow glow);
theme::Shapes slider_shapes(Rect rect, uint64_t total, uint64_t shown, bool held_down, AppTheme theme);
theme::Shapes grip_shapes(Rect rect, float hover, AppTheme theme);
theme::Shapes count_badge_shapes(const CountBadge& badge, Vec2 center, Color32 green, Color32 surface, Color32 border);

}  // namespace client::ui::chrome
