/*
 * Picks the bars of the page, puts them in order of id and writes each one's layout as stroked
 * segments followed by glyphs. The layout gives offsets from the bar's position with y downwards,
 * and one mapping turns them all into PDF space.
 */
#include "client/src/export/staff.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "client/src/sidecar/sidecar_state_core.hpp"
#include "shared/src/staff_bar/staff_layout.hpp"

namespace client::export_ {

void staff_bars(PageContent& out, const InkPage& page) {
  std::vector<const shared::staff_bar::StaffBarData*> bars;
  for (const auto& [id, b] : page.sidecar.staff_bars)
    if (b.page_index == page.page_index) bars.push_back(&b);
  // Fixes which of two overlapping bars lies on top, whatever order the container yields.
  std::sort(bars.begin(), bars.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
  for (const auto* bar : bars) {
    const auto l = shared::staff_bar::layout::layout(*bar);
    const Xy o{page.width * bar->pos[0], page.height * bar->pos[1]};
    // With height 800, position 0.25 and offset 10, y becomes 800 − 210 = 590.
    auto map = [&](std::array<float, 2> p) { return Xy{o.first + p[0], page.height - (o.second + p[1])}; };
    for (const auto* lines : {&l.staff_lines, &l.marks})
      for (const auto& seg : *lines) out.segment(map(seg.from), map(seg.to), bar->color, seg.width);
    for (const auto& g : l.glyphs) {
      auto shaped = out.shape_in(Face::Bravura, g.text);
      if (!shaped) continue;  // without Bravura the glyphs are left out
      const Xy p = map({g.x, g.y});
      const float left = shaped->ink[0] * g.size, right = shaped->ink[2] * g.size;
      const float bottom = shaped->ink[1] * g.size, top = shaped->ink[3] * g.size;
      // Sideways the ink is centred on the point; upright its top or bottom edge rests there. Ink
      // from -0.1 to 0.3 at size 20 puts the origin 6 below the point when top-anchored, 2 above
      // it otherwise.
      out.face_text(*shaped, g.size, {p.first - (left + right) / 2, p.second - (g.top_anchored ? top : bottom)},
                    bar->color);
    }
  }
}

}  // namespace client::export_
