// Reading the kept overrides from their JSON text (writing them, with the keys kept in order, is a
// file of its own: each compiles its own kind of JSON value).
#include "client/src/corrections/kept_overrides.hpp"

#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"

namespace client::corrections {

namespace pdf = score_reader::pdf;
namespace prim = score_reader::primitives;
using nlohmann::json;

namespace {

// A field given by name in an object, or by place in an array of the record's fields.
const json* field(const json& v, std::string_view name, std::size_t place) {
  if (v.is_object()) {
    auto it = v.find(std::string(name));
    return it == v.end() ? nullptr : &*it;
  }
  if (v.is_array() && place < v.size()) return &v[place];
  return nullptr;
}

std::optional<std::uint64_t> whole(const json* v) {
  if (!v || !v->is_number_unsigned()) return std::nullopt;
  return v->get<std::uint64_t>();
}

std::optional<std::string> text(const json* v) {
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<KeptGlyph> read_glyph(const json& v) {
  if (v.is_array() && v.size() != 3 && v.size() != 4) return std::nullopt;
  if (!v.is_object() && !v.is_array()) return std::nullopt;
  auto font = text(field(v, "font", 0));
  auto print = whole(field(v, "print", 1));
  auto tag = text(field(v, "target", 2));
  if (!font || !print || !tag) return std::nullopt;
  auto target = pdf::target_of(*tag);
  if (!target) return std::nullopt;
  KeptGlyph g{std::string(pdf::without_leading_tag(*font)), *print, *target, std::nullopt};
  if (const json* s = field(v, "score", 3); s && !s->is_null()) {
    if (!s->is_string()) return std::nullopt;
    g.score = s->get<std::string>();
  }
  return g;
}

std::optional<KeptFont> read_font(const json& v) {
  if (v.is_array() && v.size() != 2) return std::nullopt;
  if (!v.is_object() && !v.is_array()) return std::nullopt;
  auto font = text(field(v, "font", 0));
  auto kind = text(field(v, "kind", 1));
  if (!font || !kind || (*kind != "music" && *kind != "text")) return std::nullopt;
  return KeptFont{std::string(pdf::without_leading_tag(*font)), *kind == "music" ? FontKind::Music : FontKind::Text};
}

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

template <class T, class Read>
std::vector<T> read_list(const json& top, const char* key, Read read) {
  std::vector<T> out;
  auto it = top.find(key);
  if (it == top.end() || !it->is_array()) return out;
  for (const auto& e : *it)
    if (auto r = read(e)) out.push_back(std::move(*r));
  return out;
}

}  // namespace

KeptOverrides KeptOverrides::from_json(std::string_view text_in) {
  KeptOverrides out;
  // The parser is compiled once, in the base library.
  json top = base::json::parse_value(text_in);
  if (top.is_discarded() || !top.is_object()) return out;
  out.glyphs = read_list<KeptGlyph>(top, "glyphs", read_glyph);
  out.fonts = read_list<KeptFont>(top, "fonts", read_font);
  if (auto it = top.find("systems"); it != top.end() && it->is_object()) {
    for (const auto& [key, value] : it->items()) {
      auto& list = out.systems[key];
      if (!value.is_array()) continue;
      for (const auto& e : value)
        if (auto r = read_system(e)) list.push_back(std::move(*r));
    }
  }
  return out;
}

}  // namespace client::corrections
