/*
 * Builds the strip of page crops for one frame and answers questions about it. plan_from_layout
 * makes the plan, layout turns it into screen rectangles with a running vertical cursor, and
 * scroll_to_page and band_nearest read the drawn bands. Nothing is kept between calls, so a change
 * of zoom, turn or origin needs a new layout.
 */
#include "client/src/canvas/part_view.hpp"

#include <algorithm>
#include <cmath>

namespace client::canvas::part_view {

// A turn keeps opposite corners opposite but may swap which is the left or the top one, so min and
// max put the edges back in order.
geometry::NormRect turned(const geometry::NormRect& r, geometry::Rotation turn) {
  const geometry::NormPoint a = turn.to_view_point(r.left, r.top), b = turn.to_view_point(r.right, r.bottom);
  return geometry::NormRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Layout layout(const Plan& plan, const std::vector<std::optional<PageDims>>& pages, geometry::Rotation turn, float zoom,
              Vec2 origin, std::optional<float> empty_left, float visible_width) {
  Layout out;
  float cursor = origin.y;
  bool first = true;
  struct Placed {
    Rect band, full;
    geometry::NormRect crop;
  };
  // Stretches a crop to the full width P and moves the cursor past it. With P 800, a turned crop
  // 0.5 wide and 0.25 high and aspect 1.5, the band is 800 * 0.5 * 1.5 = 600 high; the scale is
  // then 1600 by 2400, so the full-page rectangle reaches beyond the band.
  const auto place = [&](const geometry::NormRect& crop, float P, float aspect) {
    const geometry::NormRect t = turned(crop, turn);
    const float cw = std::max(t.right - t.left, 0.0001f), ch = t.bottom - t.top;
    const float h = P * (ch / cw) * aspect;
    const float left = origin.x + std::max(visible_width - P, 0.0f) * 0.5f;
    const Rect band{{left, cursor}, {left + P, cursor + h}};
    const Vec2 scale{P / cw, h / std::max(ch, 0.0001f)};
    const Rect full{{band.min.x - t.left * scale.x, band.min.y - t.top * scale.y},
                    {band.min.x + (1 - t.left) * scale.x, band.min.y + (1 - t.top) * scale.y}};
    cursor += h;
    return Placed{band, full, t};
  };
  for (std::size_t i = 0; i < plan.bands.size(); ++i) {
    const Band& b = plan.bands[i];
    // Skipped bands leave no entry, so a drawn band's index can differ from its plan index;
    // BandSource keeps the latter.
    if (b.page >= pages.size() || !pages[b.page]) continue;
    const PageDims& dims = *pages[b.page];
    const float P = dims.displayed_width * zoom;
    const float G = P * plan.gap_factor;
    const float aspect = dims.turned_height / std::max(dims.turned_width, 0.0001f);
    // The gap above the strip is sized by the first band really drawn, so a strip with none has
    // height 0.
    if (first) {
      cursor += G;
      first = false;
    }
    // Taken before the leading crop, so the slot covers it. Each slot starts where the previous
    // one ended, leaving no uncovered rows between them.
    const float slot_top = cursor;
    if (b.lead) {
      const Placed l = place(*b.lead, P, aspect);
      out.leads.push_back(DrawnLead{l.band, b.page, l.crop});
    }
    const Placed p = place(b.crop, P, aspect);
    cursor += G;
    out.bands.push_back(DrawnBand{{{p.band.min.x, slot_top}, {p.band.max.x, cursor}}, p.band, p.full, b.page});
    out.sources.push_back(BandSource{p.crop, i});
  }
  out.height = cursor - origin.y;
  out.page_rects.assign(pages.size(), Rect{});
  std::vector<bool> seen(pages.size(), false);
  for (const DrawnBand& d : out.bands) {
    Rect& r = out.page_rects[d.page];
    if (!seen[d.page]) {
      r = d.slot;
      seen[d.page] = true;
    } else {
      r = {{std::min(r.min.x, d.slot.min.x), std::min(r.min.y, d.slot.min.y)},
           {std::max(r.max.x, d.slot.max.x), std::max(r.max.y, d.slot.max.y)}};
    }
  }
  const float bottom = out.bands.empty() ? origin.y : out.bands.back().slot.max.y;
  for (std::size_t p = 0; p < pages.size(); ++p)
    if (!seen[p]) out.page_rects[p] = {{empty_left.value_or(origin.x), bottom}, {empty_left.value_or(origin.x), bottom}};
  return out;
}

std::optional<float> scroll_to_page(const Layout& l, std::size_t page, float visible_top) {
  // Stops at the first match, so a page without a band leads to the next band of a later page.
  for (const DrawnBand& d : l.bands)
    if (d.page >= page) return d.slot.min.y - visible_top;
  return std::nullopt;
}

Plan plan_from_layout(const shared::score_map::layout::PartLayout& layout) {
  Plan plan;
  plan.gap_factor = layout.gap;
  for (const auto& b : layout.bands) {
    // The cast below would wrap a larger number: page 65536 would become page 0.
    if (b.page > 0xFFFF) continue;
    plan.bands.push_back(Band{static_cast<std::uint16_t>(b.page), b.source, b.header});
  }
  return plan;
}

// The result points into the caller's span and is null when that is empty.
const DrawnBand* band_nearest(std::span<const DrawnBand> bands, float y) {
  const DrawnBand* best = nullptr;
  float best_d = 0;
  for (const DrawnBand& d : bands) {
    const float dist = std::abs(d.band.center().y - y);
    if (best == nullptr || dist < best_d) {
      best = &d;
      best_d = dist;
    }
  }
  return best;
}

std::vector<Segment> part_line_segments(std::span<const PartLine> lines, geometry::Rotation turn, const Rect& page) {
  std::vector<Segment> out;
  out.reserve(lines.size());
  const auto map = [&](float x, float y) {
    const geometry::NormPoint v = turn.to_view_point(x, y);
    return Vec2{page.min.x + v.x * page.width(), page.min.y + v.y * page.height()};
  };
  for (const PartLine& l : lines) out.push_back({map(l.x1, l.y), map(l.x2, l.y)});
  return out;
}

}  // namespace client::canvas::part_view
