// A page's part lines read from a score map's JSON text. The part view's plan of bands is read
// beside it (part_view_read.cpp); the JSON library's parser is the one in base.
#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"
#include "client/src/canvas/overlays/layers.hpp"

namespace client::canvas::overlays {

std::vector<PartLine> score_map_part_lines(std::string_view json, std::uint32_t page) {
  std::vector<PartLine> out;
  // A root that is not an object ends here with an empty list, so the key lookups below start from
  // an object.
  const nlohmann::json map = base::json::parse_value(json);
  if (!map.is_object()) return out;
  // Maps are made at version 1; a later format is not read.
  if (const auto v = map.find("version"); v == map.end() || !v->is_number_unsigned() || v->get<std::uint64_t>() >= 2)
    return out;
  const auto pages = map.find("pages");
  if (pages == map.end() || !pages->is_array()) return out;
  // A missing or non-numeric value becomes an empty optional, because get<float> would throw on a
  // string or null. One bad coordinate then costs its own line, or its system for left and right,
  // but not the whole page.
  const auto number = [](const nlohmann::json& o, const char* key) -> std::optional<float> {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return std::nullopt;
    return it->get<float>();
  };
  for (const nlohmann::json& p : *pages) {
    // The order of these tests matters: operator[] on a const json value needs the key to exist,
    // and get needs a number. The first entry with the wanted index settles the result, since its
    // branch returns; a later duplicate is not read.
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
      // The first band gives the only top line of a system; the other lines are bottoms. Bands
      // with instruments 1, 1, 2 give three lines: the top of the first, the bottom of the second
      // and the bottom of the third.
      if (list[0].is_object()) line_at(number(list[0], "top"));
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_object()) continue;
        const bool last = i + 1 == list.size();
        // Testing last first keeps list[i + 1] inside the array. Two neighbours without a usable
        // id compare equal and count as one instrument, while a band with an id next to one
        // without gets a line between them.
        if (last || instrument(list[i + 1]) != instrument(list[i])) line_at(number(list[i], "bottom"));
      }
    }
    return out;
  }
  return out;
}

}  // namespace client::canvas::overlays
