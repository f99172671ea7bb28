#include "client/src/canvas/paint/draw_page.hpp"

#include <memory>

#include "client/src/canvas/highlighter/multiply_gl.hpp"
#include "client/src/theme/draw.hpp"

namespace client::canvas::paint {

void draw_page_paint(ImDrawList* dl, const PagePaint& p) {
  const std::size_t at = std::min(p.highlighter_at, p.shapes.size());
  for (std::size_t i = 0; i < at; ++i) theme::paint(dl, p.shapes[i]);
  if (const auto* plain = std::get_if<theme::Shapes>(&p.highlighter)) {
    theme::paint(dl, *plain);
  } else if (const auto* cb = std::get_if<highlighter_layer::MultiplyCallback>(&p.highlighter)) {
    const theme::Rect& r = cb->rect;
    platform::shell::add_paint_callback(dl, {r.min.x, r.min.y, r.max.x, r.max.y},
                                        std::make_shared<highlighter_layer::MultiplyPaint>(*cb));
  }
  for (std::size_t i = at; i < p.shapes.size(); ++i) theme::paint(dl, p.shapes[i]);
}

}  // namespace client::canvas::paint
