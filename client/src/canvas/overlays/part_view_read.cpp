// The part view's reader of a score map's JSON text: its plan of bands, page by page (a system's
// bands are read in part_view_bands.cpp). A page's part lines are read beside it
// (score_map_read.cpp); the JSON library's parser is the one in base.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"
#include "client/src/canvas/overlays/part_view.hpp"
#include "client/src/canvas/overlays/part_view_read.hpp"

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
    for (const json& sys : *systems) add_system_bands(plan, sys, static_cast<std::uint16_t>(index), parts);
  }
  return plan;
}

}  // namespace part_view

}  // namespace client::canvas::overlays
