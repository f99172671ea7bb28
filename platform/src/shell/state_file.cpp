/*
 * Reads the saved shell state from JSON, taking each part on its own, so a bad window entry does
 * not cost the GUI memory or storage. A loaded geometry has passed plausible, which knows no
 * display; reachable_on needs the current work areas and is not applied here.
 */
#include "platform/src/shell/state_file.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/src/json_value_text.hpp"

namespace platform::shell {

bool plausible(const WindowGeometry& g) {
  auto side_ok = [](int v) { return v >= kMinWindowSide && v <= kMaxWindowSide; };
  auto pos_ok = [](int v) { return v > -kMaxWindowSide && v < 4 * kMaxWindowSide; };
  return side_ok(g.width) && side_ok(g.height) && pos_ok(g.x) && pos_ok(g.y);
}

// One area suffices; an empty list gives false. On an area at 0,0 of 1920 by 1080, an 800-wide
// window passes with x from -752 to 1872 and y from -48 to 1032.
bool reachable_on(const WindowGeometry& g, std::span<const WindowGeometry> work_areas) {
  constexpr int kGrip = 48;  // points of title bar that must show
  for (const auto& a : work_areas) {
    bool across = g.x + g.width >= a.x + kGrip && g.x <= a.x + a.width - kGrip;
    bool down = g.y >= a.y - kGrip && g.y <= a.y + a.height - kGrip;
    if (across && down) return true;
  }
  return false;
}

ShellState load_state(const std::filesystem::path& file) {
  ShellState state;
  std::ifstream in(file, std::ios::binary);
  if (!in) return state;
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json doc = base::json::parse_value(text.str());
  if (!doc.is_object()) return state;

  if (auto w = doc.find("window"); w != doc.end() && w->is_object()) {
    WindowGeometry g;
    bool complete = true;
    // All four or nothing: a missing or fractional number drops the whole geometry.
    for (auto [key, field] :
         {std::pair{"x", &g.x}, std::pair{"y", &g.y}, std::pair{"width", &g.width}, std::pair{"height", &g.height}}) {
      auto v = w->find(key);
      if (v == w->end() || !v->is_number_integer()) {
        complete = false;
        break;
      }
      auto n = v->get<int64_t>();
      // Checked before narrowing, else 4294968096 would become a believable 800.
      if (n < INT32_MIN || n > INT32_MAX) {
        complete = false;
        break;
      }
      *field = static_cast<int>(n);
    }
    if (complete && plausible(g)) state.window = g;
  }
  if (auto m = doc.find("gui_memory"); m != doc.end() && m->is_string()) {
    state.gui_memory = m->get<std::string>();
  }
  if (auto s = doc.find("storage"); s != doc.end() && s->is_object()) {
    for (const auto& [key, value] : s->items()) {
      // Entries that are not strings are skipped singly; the rest still load.
      if (value.is_string()) state.storage.set(key, value.get<std::string>());
    }
  }
  return state;
}

}  // namespace platform::shell
