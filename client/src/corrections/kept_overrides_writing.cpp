// Writing the kept overrides as their JSON text, with the keys in the order they are written.
#include "client/src/corrections/kept_overrides.hpp"

#include <nlohmann/json.hpp>

namespace client::corrections {

namespace pdf = score_reader::pdf;
namespace prim = score_reader::primitives;
using nlohmann::ordered_json;

// Glyphs and fonts are written even when empty, systems only when there are some; from_json takes
// a missing list as empty.
std::string KeptOverrides::to_json() const {
  ordered_json out = ordered_json::object();
  ordered_json g = ordered_json::array();
  for (const auto& e : glyphs) {
    ordered_json o = {{"font", e.font}, {"print", e.print}, {"target", std::string(pdf::tag(e.target))}};
    // Without a score the key is left out, which read_glyph takes as none.
    if (e.score) o["score"] = *e.score;
    g.push_back(std::move(o));
  }
  out["glyphs"] = std::move(g);
  ordered_json f = ordered_json::array();
  for (const auto& e : fonts) f.push_back({{"font", e.font}, {"kind", e.kind == FontKind::Music ? "music" : "text"}});
  out["fonts"] = std::move(f);
  if (!systems.empty()) {
    ordered_json s = ordered_json::object();
    for (const auto& [key, list] : systems) {  // std::map: ascending byte order of the keys
      ordered_json edits = ordered_json::array();
      for (const auto& e : list) {
        // Must end up with exactly one key, since read_edit refuses any other size: splitting
        // system 1 after 3 on page 2 gives {"page":2,"edit":{"split":{"system":1,"after":3}}}.
        ordered_json edit = ordered_json::object();
        if (const auto* m = std::get_if<prim::MergeSystem>(&e.edit))
          edit["merge"] = {{"system", m->system}};
        else if (const auto* sp = std::get_if<prim::SplitSystem>(&e.edit))
          edit["split"] = {{"system", sp->system}, {"after", sp->after}};
        edits.push_back({{"page", e.page}, {"edit", std::move(edit)}});
      }
      // An empty list is still written, so its key survives being read back.
      s[key] = std::move(edits);
    }
    out["systems"] = std::move(s);
  }
  // Compact text on one line; dump throws if a string is not valid UTF-8.
  return out.dump();
}

}  // namespace client::corrections
