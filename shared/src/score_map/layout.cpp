/*
 * Stacks the strips of chosen instruments into one column and answers the questions a view of them
 * asks. The layout walks pages by index, then systems and bands from first to last, so its strips
 * are in reading order, which the search for a scroll target relies on. The selection is a list of
 * instrument ids kept in playable order, where an empty list stands for the full score.
 */
#include "shared/src/score_map/layout.hpp"

#include <algorithm>
#include <cmath>

namespace shared::score_map::layout {

namespace {
bool holds(const std::vector<uint16_t>& v, uint16_t id) { return std::find(v.begin(), v.end(), id) != v.end(); }
}  // namespace

PartLayout parts_layout(const ScoreMap& map, const std::vector<uint16_t>& parts, const std::vector<float>& aspects,
                        float gap) {
  PartLayout out;
  out.gap = gap;
  if (!parts.empty()) out.first_part = *std::min_element(parts.begin(), parts.end());
  std::vector<const PageMap*> pages;
  pages.reserve(map.pages.size());
  for (const auto& p : map.pages) pages.push_back(&p);
  // Pages may be stored in any order; a stable sort keeps entries with equal indexes as they were.
  std::stable_sort(pages.begin(), pages.end(), [](const PageMap* a, const PageMap* b) { return a->index < b->index; });
  float y = 0;
  for (const PageMap* p : pages) {
    float aspect = kDefaultAspect;
    if (p->index < aspects.size() && aspects[p->index] > 0 && std::isfinite(aspects[p->index]))
      aspect = aspects[p->index];
    for (std::size_t s = 0; s < p->systems.size(); ++s) {
      const SystemMap& sys = p->systems[s];
      const float w = sys.bounds.right - sys.bounds.left;
      // Written this way round so that a NaN width is skipped as well as a zero or negative one,
      // before the division.
      if (!(w > 0)) continue;
      // Turns a fraction of the page height into column widths, with the system stretched to fill
      // the column. At aspect 1.3 and width 0.5 the scale is 2.6, so a strip 0.1 high becomes
      // 0.26.
      const float scale = aspect / w;
      std::vector<std::pair<float, float>> runs;
      bool previous = false;
      for (const auto& b : sys.bands) {
        const bool chosen = holds(parts, b.instrument_id);
        // Adjacent chosen bands share one strip; an unchosen band between them starts a new one.
        // Choosing 1 and 2 from bands 1, 2, 3, 1 gives two strips.
        if (chosen && previous)
          runs.back().second = b.bottom;
        else if (chosen)
          runs.emplace_back(b.top, b.bottom);
        previous = chosen;
      }
      for (std::size_t r = 0; r < runs.size(); ++r) {
        PartBand band;
        band.page = p->index;
        band.system = uint32_t(s);
        band.source = NormRect{sys.bounds.left, runs[r].first, sys.bounds.right, runs[r].second};
        // Only the system's first strip carries the header, so markings are not repeated when a
        // system yields several.
        if (r == 0 && !sys.markings.empty() && sys.header) {
          // The smaller of the two, a NaN on either side losing.
          const float hb = std::fmin(sys.header->bottom, runs[0].first);
          if (hb > sys.header->top) {
            band.header = NormRect{sys.bounds.left, sys.header->top, sys.bounds.right, hb};
            band.header_height = scale * std::max(hb - sys.header->top, 0.0f);
          }
        }
        // The header is drawn above the strip, so the strip starts below it.
        band.y = y + band.header_height;
        band.height = scale * (runs[r].second - runs[r].first);
        y = band.y + band.height + gap;
        out.bands.push_back(band);
      }
    }
  }
  // One gap is counted for each strip, the last included.
  out.total_height = out.bands.empty() ? 0 : y;
  return out;
}

std::vector<PartLine> part_lines(const ScoreMap& map, uint32_t page) {
  std::vector<PartLine> out;
  const PageMap* p = map.page(page);
  if (!p) return out;
  for (const auto& s : p->systems) {
    if (s.bands.empty()) continue;
    // One line above the first band, then one below each run of bands with the same owner: owners
    // 1, 1, 2 give three lines, none between the first two bands.
    out.push_back({s.bands.front().top, s.bounds.left, s.bounds.right});
    for (std::size_t i = 0; i < s.bands.size(); ++i)
      if (i + 1 == s.bands.size() || s.bands[i + 1].instrument_id != s.bands[i].instrument_id)
        out.push_back({s.bands[i].bottom, s.bounds.left, s.bounds.right});
  }
  return out;
}

std::optional<std::size_t> follow_target(const PartLayout& layout, uint32_t page, float y) {
  if (layout.bands.empty()) return std::nullopt;
  std::optional<std::size_t> best;
  float best_distance = 0;
  for (std::size_t i = 0; i < layout.bands.size(); ++i) {
    const auto& b = layout.bands[i];
    if (b.page != page) continue;
    // The distance is 0 inside the strip, else the distance to its nearer edge. On a tie the
    // earlier strip wins, as the comparison is strict.
    const float d = y < b.source.top ? b.source.top - y : (y > b.source.bottom ? y - b.source.bottom : 0.0f);
    if (!best || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  if (best) return best;
  // With no strip on this page, the first one on a later page is taken, or failing that the very
  // last.
  for (std::size_t i = 0; i < layout.bands.size(); ++i)
    if (layout.bands[i].page > page) return i;
  return layout.bands.size() - 1;
}

std::vector<uint16_t> toggle_part(const std::vector<uint16_t>& selected, uint16_t id,
                                  const std::vector<uint16_t>& playable) {
  std::vector<uint16_t> out;
  // An id that cannot be played toggles nothing, but the selection still loses stale ids and takes
  // playable order.
  if (!holds(playable, id)) {
    for (auto x : playable)
      if (holds(selected, x)) out.push_back(x);
    return out;
  }
  for (auto x : playable)
    if ((x == id) != holds(selected, x)) out.push_back(x);
  // Selecting every instrument is the same as the full score, so it becomes the empty selection.
  // With a single playable instrument the result is therefore empty too.
  if (out.size() == playable.size()) out.clear();
  return out;
}

std::string parts_label(const ScoreMap& map, const std::vector<uint16_t>& selected) {
  std::vector<const std::string*> names;
  for (const auto& i : map.instruments)
    if (holds(selected, i.id)) names.push_back(&i.name);
  // Selected ids that the map lacks add no name, so a selection made only of those also reads as
  // the full score.
  if (names.empty()) return "Full Score";
  if (names.size() == 1) return *names[0];
  if (names.size() == 2) return *names[0] + ", " + *names[1];
  return std::to_string(names.size()) + " parts";
}

}  // namespace shared::score_map::layout
