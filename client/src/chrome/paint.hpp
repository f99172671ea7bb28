#pragma once
// What the chrome paints, as shapes: the rail key, the timeline slider, the grip's dots and the
// count badge. The toolkit side hands them to the draw list unchanged.
#include "client/src/chrome/grip.hpp"
#include "client/src/chrome/key.hpp"
#include "client/src/chrome/overlays.hpp"
#include "client/src/chrome/timeline.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::chrome {

// A key's body, glow and face for its rectangle, pointer state and hover value.
theme::Shapes key_shapes(const Key& key, Rect rect, bool held_down, float hover, AppTheme theme);
theme::Shapes slider_shapes(Rect rect, uint64_t total, uint64_t shown, bool held_down, AppTheme theme);
theme::Shapes grip_shapes(Rect rect, float hover, AppTheme theme);
theme::Shapes count_badge_shapes(const CountBadge& badge, Vec2 center, Color32 green, Color32 surface, Color32 border);

}  // namespace client::chrome
