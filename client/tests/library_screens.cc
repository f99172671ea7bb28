// The library window's content (the header with its buttons, the search field and category
// chips, three scores, one of them missing) drawn in a real window under a virtual X screen in
// each of the five themes, read back from the framebuffer and compared with the pictures kept
// beside this file (made by this program with LIBRARY_SCREENS_WRITE=1).
//
// Run without a display it starts itself again under xvfb-run; without xvfb-run it fails.
#include <vector>

#include "client/tests/theme_pictures.hpp"

#include "client/src/app/library_window_view.hpp"
#include "imgui.h"

namespace lib = shared::library;
using client::theme::AppTheme;

namespace {

constexpr int kWidth = 760, kHeight = 360;
const theme_pictures::Program kProgram{"library_screens", "LIBRARY_SCREENS_WRITE", kWidth, kHeight};

using theme_pictures::Picture;

lib::UserLibraryManifest library() {
  auto m = lib::UserLibraryManifest::new_("u");
  struct Row {
    const char* id;
    const char* title;
    const char* composer;
    std::uint64_t pages;
    bool missing;
  };
  for (const Row& r : {Row{"a", "Autumn Leaves", "Kosma", 2, false}, Row{"b", "Nocturne in E flat", "Chopin", 5, false},
                       Row{"c", "Lost Etude", "Czerny", 3, true}}) {
    auto s = lib::ScoreRecord::new_(r.id, std::string("/scores/") + r.id + ".pdf", "");
    s.title = r.title;
    s.composers = {r.composer};
    s.page_count = r.pages;
    s.missing = r.missing;
    m.scores.push_back(s);
  }
  m.setlists.push_back(lib::SetlistRecord{"s1", "Sunday Gig", std::nullopt, {}, 0, 0});
  return m;
}

struct ScreensApp : theme_pictures::ThemesApp {
  lib::UserLibraryManifest manifest = library();
  client::library::LibraryUiState ui;
  client::app::LibraryWindowLayout layout;
  explicit ScreensApp(std::vector<Picture>* p) : ThemesApp(p) {}

  void draw(AppTheme) override {
    ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({float(kWidth), float(kHeight)});
    ImGui::Begin("library_screens", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    (void)client::app::library_window::render_library(manifest, ui, 0, layout);
    ImGui::End();
  }
};

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::screens_main<ScreensApp>(argc, argv, kProgram, "client/tests/fixtures/library_screens");
}
