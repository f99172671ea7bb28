// The two readers of a score map's JSON text: the part view's plan of bands and a page's part
// lines. They share this file, and the JSON library's parser is compiled in base.
#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"
#include "client/src/canvas/overlays/layers.hpp"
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

std::vector<PartLine> score_map_part_lines(std::string_view json, std::uint32_t page) {
  std::vector<PartLine> out;
  const nlohmann::json map = base::json::parse_value(json);
  if (!map.is_object()) return out;
  // Maps are made at version 1; a later format is not read.
  if (const auto v = map.find("version"); v == map.end() || !v->is_number_unsigned() || v->get<std::uint64_t>() >= 2)
    return out;
  const auto pages = map.find("pages");
  if (pages == map.end() || !pages->is_array()) return out;
  const auto number = [](const nlohmann::json& o, const char* key) -> std::optional<float> {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return std::nullopt;
    return it->get<float>();
  };
  for (const nlohmann::json& p : *pages) {
    if (!p.is_object() || !p.contains("index") || !p["index"].is_number_unsigned() ||
        p["index"].get<std::uint64_t>() != page)
      continue;
    const auto systems = p.find("systems");
    if (systems == p.end() || !systems->is_array()) return out;
    for (const nlohmann::json& sys : *systems) {
      if (!sys.is_object()) continue;
      const auto bounds = sys.find("bounds");
      const auto bands = sys.find("bands");
      if (bounds == sys.end() || !bounds->is_object() || bands == sys.end() || !bands->is_array() || bands->empty())
        continue;
      const auto left = number(*bounds, "left"), right = number(*bounds, "right");
      if (!left || !right) continue;
      const auto line_at = [&](std::optional<float> y) {
        if (y) out.push_back(PartLine{*y, *left, *right});
      };
      const auto instrument = [](const nlohmann::json& b) -> std::optional<std::uint64_t> {
        if (!b.is_object() || !b.contains("instrument_id") || !b["instrument_id"].is_number_unsigned())
          return std::nullopt;
        return b["instrument_id"].get<std::uint64_t>();
      };
      const nlohmann::json& list = *bands;
      if (list[0].is_object()) line_at(number(list[0], "top"));
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_object()) continue;
        const bool last = i + 1 == list.size();
        if (last || instrument(list[i + 1]) != instrument(list[i])) line_at(number(list[i], "bottom"));
      }
    }
    return out;
  }
  return out;
}

}  // namespace client::canvas::overlays
