// The part view's reader of a score map's JSON text: its plan of bands. A page's part lines are
// read beside it (score_map_read.cpp); the JSON library's parser is compiled in base.
#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"
#include "client/src/canvas/overlays/part_view.hpp"

namespace client::canvas::overlays {

namespace part_view {

std::optional<Plan> plan_from_score_map(std::string_view text, const std::vector<std::uint16_t>& parts) {
  using nlohmann::json;
  const json map = base::json::parse_value(text);
  if (!map.is_object()) return std::nullopt;
  if (const auto v = map.find("version"); v == map.end() || !v->is_number_unsigned() || v->get<std::uint64_t>() >= 2)
    return std::nullopt;
  const auto pages = map.find("pages");
  if (pages == map.end() || !pages->is_array()) return std::nullopt;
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
    if (index > 0xFFFF) continue;
    const auto systems = p->find("systems");
    if (systems == p->end() || !systems->is_array()) continue;
    for (const json& sys : *systems) {
      if (!sys.is_object()) continue;
      const json& bounds = sys.contains("bounds") ? sys["bounds"] : json();
      const float left = number(bounds, "left"), right = number(bounds, "right");
      if (!(right - left > 0)) continue;
      struct Run {
        float top, bottom;
      };
      std::vector<Run> runs;
      bool previous = false;
      if (sys.contains("bands") && sys["bands"].is_array())
        for (const json& band : sys["bands"]) {
          const bool on = chosen(band);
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
          if (hb > header_top) b.lead = NormRect{left, header_top, right, hb};
        }
        plan.bands.push_back(b);
      }
    }
  }
  return plan;
}

}  // namespace part_view

}  // namespace client::canvas::overlays
