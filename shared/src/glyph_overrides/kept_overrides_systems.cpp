// Reading the system edits of the kept overrides from their JSON text.
#include <utility>

#include "shared/src/glyph_overrides/kept_overrides_json.hpp"

namespace shared::glyph_overrides::kept_json {

namespace prim = score_reader::primitives;

namespace {

std::optional<prim::SystemEdit> read_edit(const json* v) {
  if (!v || !v->is_object() || v->size() != 1) return std::nullopt;
  // The one key and its value, through an iterator that lives as long as they are used (a name
  // bound to the items view's first entry would outlive the view it points into).
  const auto entry = v->begin();
  const std::string& name = entry.key();
  const json& body = entry.value();
  if (!body.is_object() && !body.is_array()) return std::nullopt;
  auto system = whole(field(body, "system", 0));
  if (!system) return std::nullopt;
  if (name == "merge") {
    if (body.is_array() && body.size() != 1) return std::nullopt;
    return prim::MergeSystem{*system};
  }
  if (name == "split") {
    if (body.is_array() && body.size() != 2) return std::nullopt;
    auto after = whole(field(body, "after", 1));
    if (!after) return std::nullopt;
    return prim::SplitSystem{*system, *after};
  }
  return std::nullopt;
}

std::optional<KeptSystem> read_system(const json& v) {
  if (v.is_array() && v.size() != 2) return std::nullopt;
  if (!v.is_object() && !v.is_array()) return std::nullopt;
  auto page = whole(field(v, "page", 0));
  auto edit = read_edit(field(v, "edit", 1));
  if (!page || !edit) return std::nullopt;
  return KeptSystem{*page, *edit};
}

}  // namespace

void read_systems(const json& top, std::map<std::string, std::vector<KeptSystem>>& systems,
                  std::map<std::string, std::vector<std::string>>& unread) {
  if (auto it = top.find("systems"); it != top.end() && it->is_object()) {
    for (const auto& [key, value] : it->items()) {
      auto& list = systems[key];
      if (!value.is_array()) continue;
      for (const auto& e : value) {
        if (auto r = read_system(e))
          list.push_back(std::move(*r));
        else
          unread[key].push_back(e.dump());
      }
    }
  }
}

}  // namespace shared::glyph_overrides::kept_json
