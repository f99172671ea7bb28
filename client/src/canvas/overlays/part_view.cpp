/*
 * Reads a score map's JSON into an ordered plan of page crops, given as fractions of the page, and
 * stacks those crops into one vertical strip. The plan comes first; layout then turns it into
 * rectangles for a given turn, zoom and origin, and keeps each band's plan index so that the two
 * can be matched. Scrolling and nearest-band queries work on the laid-out strip, while following a
 * position works on the plan itself. Page lookups rely on the bands standing in ascending page
 * order, which the reader sets up by sorting.
 */
#include "client/src/canvas/overlays/part_view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace client::canvas::overlays::part_view {

// A turn can carry the top-left corner to another corner, so the two mapped points are sorted
// again to keep left <= right and top <= bottom.
NormRect turned(const NormRect& r, Rotation turn) {
  const NormPoint a = turn.to_view_point(r.left, r.top), b = turn.to_view_point(r.right, r.bottom);
  return NormRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Layout layout(const Plan& plan, const std::vector<std::optional<PageDims>>& pages, Rotation turn, float zoom,
              Vec2 origin) {
  Layout out;
  float cursor = origin.y;
  bool first = true;
  // Places one crop at the cursor and moves the cursor past it, so calls must come in strip order.
  // With P = 800, a crop 0.8 wide and 0.2 high and an aspect of 1.4, the height is 800 * 0.25 *
  // 1.4 = 280.
  const auto place = [&](std::size_t page, const NormRect& crop, float P, float aspect, bool lead) {
    const NormRect t = turned(crop, turn);
    const float cw = std::max(t.right - t.left, 0.0001f), ch = t.bottom - t.top;
    const float h = P * (ch / cw) * aspect;
    const Rect band{{origin.x, cursor}, {origin.x + P, cursor + h}};
    const Vec2 scale{P / cw, h / std::max(ch, 0.0001f)};
    // The whole page's rectangle, shifted so that its crop falls exactly on the band: a crop from
    // 0.1 to 0.9 at P = 800 scales by 1000, so the page starts 100 left of the band.
    const Rect full{{band.min.x - t.left * scale.x, band.min.y - t.top * scale.y},
                    {band.min.x + (1 - t.left) * scale.x, band.min.y + (1 - t.top) * scale.y}};
    DrawnBand d{{}, band, full, page, t, lead};
    cursor += h;
    return d;
  };
  for (std::size_t i = 0; i < plan.bands.size(); ++i) {
    const Band& b = plan.bands[i];
    // Bands whose page has no dimensions take no room, yet i still counts them, so index stays a
    // position in the plan.
    if (b.page >= pages.size() || !pages[b.page]) continue;
    const PageDims& dims = *pages[b.page];
    const float P = dims.displayed_width * zoom;
    const float G = P * plan.gap_factor;
    const float aspect = dims.turned_height / std::max(dims.turned_width, 0.0001f);
    if (first) {
      cursor += G;
      first = false;
    }
    // Slots tile the strip without overlap: a lead's slot ends where its band's begins, and the
    // band's slot also takes in the gap below it.
    const float slot_top = cursor;
    if (b.lead) {
      DrawnBand l = place(b.page, *b.lead, P, aspect, true);
      l.slot = {{origin.x, slot_top}, {origin.x + P, cursor}};
      l.index = i;
      out.bands.push_back(l);
    }
    const float band_top = cursor;
    DrawnBand d = place(b.page, b.crop, P, aspect, false);
    cursor += G;
    d.slot = {{origin.x, band_top}, {origin.x + P, cursor}};
    d.index = i;
    out.bands.push_back(d);
  }
  out.height = cursor - origin.y;
  // A page's rectangle is the union of its slots, leads included.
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
  // Pages with nothing drawn get an empty rectangle at the end of the strip, so page_rects has one
  // entry per page.
  const float bottom = out.bands.empty() ? origin.y : out.bands.back().slot.max.y;
  for (std::size_t p = 0; p < pages.size(); ++p)
    if (!seen[p]) out.page_rects[p] = {{origin.x, bottom}, {origin.x, bottom}};
  return out;
}

// A page without bands falls through to the next page that has some: with bands on pages 2 and 5,
// asking for 3 goes to 5. Past the last such page there is no target.
std::optional<float> scroll_to_page(const Layout& l, std::size_t page, float visible_top) {
  for (const DrawnBand& d : l.bands)
    if (d.page >= page) return d.slot.min.y - visible_top;
  return std::nullopt;
}

std::optional<Plan> plan_from_score_map(std::string_view text, const std::vector<std::uint16_t>& parts) {
  using nlohmann::json;
  // With exceptions off, malformed text gives a discarded value, which fails the object test
  // below. An empty plan, by contrast, means a readable map with no chosen bands.
  const json map = json::parse(text, nullptr, false);
  if (!map.is_object()) return std::nullopt;
  if (const auto v = map.find("version"); v == map.end() || !v->is_number_unsigned() || v->get<std::uint64_t>() >= 2)
    return std::nullopt;
  const auto pages = map.find("pages");
  if (pages == map.end() || !pages->is_array()) return std::nullopt;
  // A missing or non-numeric field becomes NaN, which makes the later comparisons fail instead of
  // passing as a real 0.
  const auto number = [](const json& o, const char* key) {
    const auto it = o.is_object() ? o.find(key) : o.end();
    return it != o.end() && it->is_number() ? it->get<float>() : std::numeric_limits<float>::quiet_NaN();
  };
  const auto chosen = [&](const json& band) {
    const auto it = band.is_object() ? band.find("instrument_id") : band.end();
    if (it == band.end() || !it->is_number_unsigned()) return false;
    const auto id = it->get<std::uint64_t>();
    return std::any_of(parts.begin(), parts.end(), [&](std::uint16_t p) { return p == id; });
  };
  // Pages in ascending index; pages of one index keep their order.
  std::vector<const json*> ordered;
  for (const json& p : *pages)
    if (p.is_object() && p.contains("index") && p["index"].is_number_unsigned()) ordered.push_back(&p);
  std::stable_sort(ordered.begin(), ordered.end(), [](const json* a, const json* b) {
    return (*a)["index"].get<std::uint64_t>() < (*b)["index"].get<std::uint64_t>();
  });
  Plan plan;
  for (const json* p : ordered) {
    const std::uint64_t index = (*p)["index"].get<std::uint64_t>();
    // Checked before the cast to 16 bits, where 65536 would wrap round to page 0.
    if (index > 0xFFFF) continue;
    const auto systems = p->find("systems");
    if (systems == p->end() || !systems->is_array()) continue;
    for (const json& sys : *systems) {
      if (!sys.is_object()) continue;
      // Indexing a const object requires the key to exist, hence the contains test here and below.
      const json& bounds = sys.contains("bounds") ? sys["bounds"] : json();
      const float left = number(bounds, "left"), right = number(bounds, "right");
      // Written as a negation so that a NaN edge is rejected along with an empty or reversed
      // width.
      if (!(right - left > 0)) continue;
      struct Run {
        float top, bottom;
      };
      std::vector<Run> runs;
      bool previous = false;
      if (sys.contains("bands") && sys["bands"].is_array())
        for (const json& band : sys["bands"]) {
          const bool on = chosen(band);
          // A chosen band next to another only extends the open run; previous is true only after a
          // push, so runs.back() exists. Chosen bands 0.1-0.2 and 0.2-0.3, one not chosen, then
          // 0.4-0.5 give the runs 0.1-0.3 and 0.4-0.5.
          if (on && previous)
            runs.back().bottom = number(band, "bottom");
          else if (on)
            runs.push_back({number(band, "top"), number(band, "bottom")});
          previous = on;
        }
      for (std::size_t i = 0; i < runs.size(); ++i) {
        Band b;
        b.page = static_cast<std::uint16_t>(index);
        b.crop = NormRect{left, runs[i].top, right, runs[i].bottom};
        const bool marked = sys.contains("markings") && sys["markings"].is_array() && !sys["markings"].empty();
        if (i == 0 && marked && sys.contains("header") && sys["header"].is_object()) {
          const float header_top = number(sys["header"], "top"), header_bottom = number(sys["header"], "bottom");
          // The smaller of the header's bottom and the run's top, a NaN losing.
          const float hb = std::isnan(header_bottom) ? runs[0].top
                           : std::isnan(runs[0].top) ? header_bottom
                                                     : std::min(header_bottom, runs[0].top);
          // The lead stops at the run's top so that nothing is shown twice: a header 0.05-0.12
          // above a run from 0.10 leaves 0.05-0.10. With NaN on either side there is no lead.
          if (hb > header_top) b.lead = NormRect{left, header_top, right, hb};
        }
        plan.bands.push_back(b);
      }
    }
  }
  return plan;
}

std::optional<std::size_t> follow_target(const Plan& plan, std::size_t page, float y) {
  if (plan.bands.empty()) return std::nullopt;
  std::optional<std::size_t> best;
  float best_d = 0;
  for (std::size_t i = 0; i < plan.bands.size(); ++i) {
    const Band& b = plan.bands[i];
    if (b.page != page) continue;
    // Zero inside the crop, otherwise the distance to its nearer edge. For y = 0.45, crops 0.1-0.3
    // and 0.5-0.6 are 0.15 and 0.05 away, so the second wins; a tie keeps the earlier one.
    const float d = y < b.crop.top ? b.crop.top - y : y > b.crop.bottom ? y - b.crop.bottom : 0;
    if (!best || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  if (best) return best;
  // With no band on the page, the first band of a later page is taken, or the plan's last band
  // when none follows.
  for (std::size_t i = 0; i < plan.bands.size(); ++i)
    if (plan.bands[i].page > page) return i;
  return plan.bands.size() - 1;
}

// Measures to band centres and passes over leads. The pointer refers into l.bands, so it lasts
// only as long as that vector is left unchanged; it is null when there is no band.
const DrawnBand* band_nearest(const Layout& l, float y) {
  const DrawnBand* best = nullptr;
  float best_d = 0;
  for (const DrawnBand& d : l.bands) {
    if (d.lead) continue;
    const float dist = std::abs(d.band.center().y - y);
    if (best == nullptr || dist < best_d) {
      best = &d;
      best_d = dist;
    }
  }
  return best;
}

}  // namespace client::canvas::overlays::part_view
