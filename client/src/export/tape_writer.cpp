/*
 * Gathers cleaned copies of the page's tapes, sorts them because later rectangles cover earlier
 * ones, then scales each to page units and writes its layout piece by piece.
 */
#include "client/src/export/tape_writer.hpp"

#include <algorithm>
#include <vector>

#include "client/src/sidecar/sidecar_state_core.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"

namespace client::export_ {

void masking_tapes(PageContent& out, const InkPage& page) {
  namespace tape = shared::masking_tape;
  std::vector<tape::MaskingTapeData> tapes;
  for (const auto& [id, t] : page.sidecar.masks)
    if (t.page_index == page.page_index) tapes.push_back(t.sanitized());
  tape::paint_order(tapes);
  for (const auto& t : tapes) {
    // The corners may come in either order: 0.75 to 0.25 on a 600-wide page still gives x0 150 and
    // width 300.
    const float x0 = std::min(t.start[0], t.end[0]) * page.width, x1 = std::max(t.start[0], t.end[0]) * page.width;
    const float y0 = std::min(t.start[1], t.end[1]) * page.height, y1 = std::max(t.start[1], t.end[1]) * page.height;
    for (const auto& p : tape::layout(t.style, {x0, y0, x1 - x0, y1 - y0}, false, 1.0f)) {
      const auto [x, y, w, h] = p.rect;
      const bool fill = p.kind == tape::PrimitiveKind::Fill;
      out.begin(p.color, fill ? Paint::Fill : Paint::Stroke, p.line_width);
      // PDF's y runs upward, so the rectangle starts at its lower edge: y 100, h 50 on a page 800
      // high gives 650.
      out.rect(x, page.height - (y + h), w, h);
      out.paint(fill ? Paint::Fill : Paint::Stroke);
      out.end();
    }
  }
}

}  // namespace client::export_
