// The library hub's tests' shared library and hub.
#include "client/tests/library_hub_support.hpp"

#include <algorithm>

namespace client::app::hub_testing {

namespace lib = shared::library;

// Gives the hub's tests a small library, a body that draws the hub, and lookups in what was drawn.
// The body renders from the Hub's members, keeps any returned action in got, and fills the layout
// that rect_of and says read.
ImVec2 centre(const theme::Rect& r) { return {r.center().x, r.center().y}; }

theme::Rect rect_of(const std::vector<std::pair<std::string, theme::Rect>>& rows, const std::string& key) {
  for (const auto& [k, r] : rows)
    if (k == key) return r;
  // An empty rectangle, so tests can take a width of 0 as "not drawn".
  return {};
}

lib::UserLibraryManifest library() {
  auto m = lib::UserLibraryManifest::new_("u");
  for (const char* id : {"a", "b"}) {
    auto s = lib::ScoreRecord::new_(id, std::string("/scores/") + id + ".pdf", "");
    s.title = id == std::string("a") ? "Autumn Leaves" : "Gymnopedie";
    s.composers = {id == std::string("a") ? "Kosma" : "Satie"};
    s.is_sample = id == std::string("b");
    s.rating = 3;
    s.virtual_folder_path = "Jazz";
    m.scores.push_back(s);
  }
  m.add_virtual_folder("Jazz");
  return m;
}

std::function<void()> Hub::body() {
  // Captures the Hub by pointer, so changes to its members show at the next draw; the Hub must
  // outlive the body.
  return [this] {
    library_window::RoomsOnline online{&rooms, signed_in, nullptr, thumbnails, recent_rooms};
    if (auto a = library_window::render_library(manifest, ui, 0, layout, online)) got.push_back(*a);
  };
}

bool Hub::says(std::string_view s) const {
  return std::find(layout.texts.begin(), layout.texts.end(), s) != layout.texts.end();
}

}  // namespace client::app::hub_testing
