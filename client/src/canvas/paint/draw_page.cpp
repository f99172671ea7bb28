/*
 * Paints a page's shapes in list order and lays the highlighter between the two parts of that
 * list. Both parts go through one lambda, which keeps a cursor over the clipped runs.
 */
#include "client/src/canvas/paint/draw_page.hpp"

#include <imgui.h>

#include <algorithm>
#include <memory>

#include "client/src/highlighter_layer/multiply_gl.hpp"
#include "client/src/theme/draw.hpp"
#include "platform/src/shell/paint_callback.hpp"

namespace client::canvas::paint {

void draw_page_paint(ImDrawList* dl, const PagePaint& p) {
  // A slot past the end is clamped, which puts the highlighter after the last shape.
  const std::size_t at = std::min(p.highlighter_at, p.shapes.size());
  // A shape of a clipped run is drawn cut at its rectangle (within the painter's own clip).
  std::size_t run = 0;
  // The cursor only moves forward, so i must rise across both loops and the runs must be in order;
  // a run with begin 2 and end 5 cuts shapes 2, 3 and 4.
  auto paint_shape = [&](std::size_t i) {
    while (run < p.clipped.size() && p.clipped[run].end <= i) ++run;
    if (run < p.clipped.size() && p.clipped[run].begin <= i) {
      const Rect& c = p.clipped[run].clip;
      dl->PushClipRect(ImVec2(c.min.x, c.min.y), ImVec2(c.max.x, c.max.y), true);
      theme::paint(dl, p.shapes[i]);
      dl->PopClipRect();
      return;
    }
    theme::paint(dl, p.shapes[i]);
  };
  for (std::size_t i = 0; i < at; ++i) paint_shape(i);
  if (const auto* plain = std::get_if<theme::Shapes>(&p.highlighter)) {
    theme::paint(dl, *plain);
  } else if (const auto* cb = std::get_if<highlighter_layer::CallbackShape>(&p.highlighter)) {
    const theme::Rect& r = cb->rect;
    platform::shell::add_paint_callback(dl, {r.min.x, r.min.y, r.max.x, r.max.y},
                                        std::make_shared<highlighter_layer::MultiplyCallback>(cb->callback));
  }
  for (std::size_t i = at; i < p.shapes.size(); ++i) paint_shape(i);
}

}  // namespace client::canvas::paint
