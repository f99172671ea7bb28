#include "client/src/canvas/paint/page_frame.hpp"

namespace client::canvas::paint {

Color32 record_color(RecordColor c) { return theme::from_unmultiplied(c[0], c[1], c[2], c[3]); }

theme::CircleShape handle_ring(Vec2 at) {
  return theme::CircleShape{at, 6, theme::kTransparent, theme::Stroke{2.0f, kSelectionBlue}};
}

theme::CircleShape small_handle_ring(Vec2 at) {
  return theme::CircleShape{at, 4, theme::kTransparent, theme::Stroke{2.0f, kSelectionBlue}};
}

theme::RectShape selection_frame(const Rect& bounds) {
  return theme::RectShape{bounds.expand(3, 3), 3, theme::kTransparent, theme::Stroke{1.5f, kSelectionBlue}};
}

}  // namespace client::canvas::paint
