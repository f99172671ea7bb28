#pragma once
// What the two files that read the kept overrides share (kept_overrides_reading.cpp,
// kept_overrides_systems.cpp): the lenient access to one field of a JSON value.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shared/src/glyph_overrides/kept_overrides.hpp"

namespace shared::glyph_overrides::kept_json {

using nlohmann::json;

// A field given by name in an object, or by place in an array of the record's fields.
inline const json* field(const json& v, std::string_view name, std::size_t place) {
  if (v.is_object()) {
    auto it = v.find(std::string(name));
    return it == v.end() ? nullptr : &*it;
  }
  if (v.is_array() && place < v.size()) return &v[place];
  return nullptr;
}

inline std::optional<std::uint64_t> whole(const json* v) {
  if (!v || !v->is_number_unsigned()) return std::nullopt;
  return v->get<std::uint64_t>();
}

inline std::optional<std::string> text(const json* v) {
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// The system edits of every score key in `top` (an object), into `systems`: an element that
// cannot be read is kept as its JSON in `unread`, and a key whose value is not an array keeps no
// edits.
void read_systems(const json& top, std::map<std::string, std::vector<KeptSystem>>& systems,
                  std::map<std::string, std::vector<std::string>>& unread);

}  // namespace shared::glyph_overrides::kept_json
