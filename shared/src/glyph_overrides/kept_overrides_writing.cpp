// Writing the kept overrides as their JSON text, with the keys in the order they are written:
// compact, strings escaped as the JSON reader of the settings expects (quote, backslash and
// control characters; every other character as it is), and a text that is not UTF-8 refused.
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <string_view>
#include <variant>

#include "base/src/json_writer.hpp"
#include "base/src/utf8.hpp"
#include "shared/src/glyph_overrides/kept_overrides.hpp"
#include "shared/src/glyph_overrides/kept_overrides_text.hpp"

namespace shared::glyph_overrides {

namespace pdf = score_reader::pdf;
namespace prim = score_reader::primitives;

namespace {

class Out {
 public:
  std::string text() && { return std::move(w_.out); }

  void begin_object() {
    w_.begin_object();
    first_ = true;
  }
  void end_object() {
    w_.end_object();
    first_ = false;
  }
  void begin_array() {
    w_.begin_array();
    first_ = true;
  }
  void end_array() {
    w_.end_array();
    first_ = false;
  }
  // Before each element of an array.
  void element() { w_.array_value(first_); }
  void key(std::string_view k) {
    checked(k);
    w_.key(k, first_);
  }
  void string(std::string_view s) {
    checked(s);
    w_.string(s);
    first_ = false;
  }
  void number(std::uint64_t v) {
    w_.u64(v);
    first_ = false;
  }
  // An element kept as the JSON it was read from.
  void raw_element(std::string_view json) {
    w_.array_value(first_);
    w_.out += json;
    first_ = false;
  }

 private:
  static void checked(std::string_view s) {
    if (!base::utf8_valid(s)) refuse_text(s);
  }
  base::json::detail::Writer w_{false};
  bool first_ = true;  // no value written yet in the innermost object or array
};

}  // namespace

std::string KeptOverrides::to_json() const {
  Out out;
  out.begin_object();
  out.key("glyphs");
  out.begin_array();
  for (const auto& e : glyphs) {
    out.element();
    out.begin_object();
    out.key("font");
    out.string(e.font);
    out.key("print");
    out.number(e.print);
    out.key("target");
    out.string(pdf::tag(e.target));
    if (e.score) {
      out.key("score");
      out.string(*e.score);
    }
    out.end_object();
  }
  for (const auto& e : unread_glyphs) out.raw_element(e);
  out.end_array();
  out.key("fonts");
  out.begin_array();
  for (const auto& e : fonts) {
    out.element();
    out.begin_object();
    out.key("font");
    out.string(e.font);
    out.key("kind");
    out.string(e.kind == FontKind::Music ? "music" : "text");
    out.end_object();
  }
  for (const auto& e : unread_fonts) out.raw_element(e);
  out.end_array();
  // Every score key with edits, read or not.
  std::map<std::string, std::pair<const std::vector<KeptSystem>*, const std::vector<std::string>*>> keys;
  for (const auto& [key, list] : systems) keys[key].first = &list;
  for (const auto& [key, list] : unread_systems) keys[key].second = &list;
  if (!keys.empty()) {
    out.key("systems");
    out.begin_object();
    for (const auto& [key, lists] : keys) {  // std::map: ascending byte order of the keys
      static const std::vector<KeptSystem> kNone;
      const std::vector<KeptSystem>& list = lists.first ? *lists.first : kNone;
      out.key(key);
      out.begin_array();
      for (const auto& e : list) {
        out.element();
        out.begin_object();
        out.key("page");
        out.number(e.page);
        out.key("edit");
        out.begin_object();
        if (const auto* m = std::get_if<prim::MergeSystem>(&e.edit)) {
          out.key("merge");
          out.begin_object();
          out.key("system");
          out.number(m->system);
          out.end_object();
        } else if (const auto* sp = std::get_if<prim::SplitSystem>(&e.edit)) {
          out.key("split");
          out.begin_object();
          out.key("system");
          out.number(sp->system);
          out.key("after");
          out.number(sp->after);
          out.end_object();
        }
        out.end_object();
        out.end_object();
      }
      if (lists.second)
        for (const auto& e : *lists.second) out.raw_element(e);
      out.end_array();
    }
    out.end_object();
  }
  out.end_object();
  return std::move(out).text();
}

}  // namespace shared::glyph_overrides
