// Reading the kept overrides from their JSON text; the system edits are read in
// kept_overrides_systems.cpp.
#include "shared/src/glyph_overrides/kept_overrides.hpp"

#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"
#include "shared/src/glyph_overrides/kept_overrides_json.hpp"

namespace shared::glyph_overrides {

namespace pdf = score_reader::pdf;
using nlohmann::json;
using namespace kept_json;

namespace {

// Reads an object by field name or an array in the order font, print, target and optional score.
// Any field that does not fit refuses the whole element, so read_list keeps its JSON instead of a
// partial naming.
std::optional<KeptGlyph> read_glyph(const json& v) {
  if (v.is_array() && v.size() != 3 && v.size() != 4) return std::nullopt;
  if (!v.is_object() && !v.is_array()) return std::nullopt;
  auto font = text(field(v, "font", 0));
  auto print = whole(field(v, "print", 1));
  auto tag = text(field(v, "target", 2));
  if (!font || !print || !tag) return std::nullopt;
  // A target name this reader does not know refuses the element.
  auto target = pdf::target_of(*tag);
  if (!target) return std::nullopt;
  KeptGlyph g{std::string(pdf::without_leading_tag(*font)), *print, *target, std::nullopt};
  // A missing score and a null one both mean the naming holds everywhere. A score of another type
  // must refuse the element, or a naming meant for one score would spread to all.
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

// Keeps the readable elements in their order, which matters for glyphs because a later naming
// wins. A missing key or a value that is not an array gives an empty list and adds nothing to
// unread.
template <class T, class Read>
std::vector<T> read_list(const json& top, const char* key, Read read, std::vector<std::string>& unread) {
  std::vector<T> out;
  auto it = top.find(key);
  if (it == top.end() || !it->is_array()) return out;
  for (const auto& e : *it) {
    if (auto r = read(e))
      out.push_back(std::move(*r));
    else
      unread.push_back(e.dump());
  }
  return out;
}

}  // namespace

KeptOverrides KeptOverrides::from_json(std::string_view text_in) {
  KeptOverrides out;
  // The parser is the base library's.
  json top = base::json::parse_value(text_in);
  // Valid JSON with another top level, such as an array, also gives an empty record, with nothing
  // kept as unread.
  if (top.is_discarded() || !top.is_object()) return out;
  out.glyphs = read_list<KeptGlyph>(top, "glyphs", read_glyph, out.unread_glyphs);
  out.fonts = read_list<KeptFont>(top, "fonts", read_font, out.unread_fonts);
  // Systems are grouped by score key rather than held in one list, so read_list does not fit them.
  read_systems(top, out.systems, out.unread_systems);
  return out;
}

}  // namespace shared::glyph_overrides
