// The library window's content drawn in a real window under a virtual X screen: the score cards
// (the header with its buttons, the search field and category chips, three scores, one of them
// missing), the same scores as the table, the Folders category with its tree, crumbs and a
// folder's contents, the Setlists category with a setlist's entries, the score inspector over the
// first score, and the Rooms face with the user's room, a room titled by its code and an archived
// one (parchments, foot strips and faces), and the forScore dialog's preview over the cards; each
// in the five themes,
// read back from the framebuffer and compared with the pictures kept beside this file (made by
// this program with LIBRARY_SCREENS_WRITE=1).
//
// Run without a display it starts itself again under xvfb-run; without xvfb-run it fails.
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "client/tests/theme_pictures.hpp"

#include "client/src/library_window/library_window_state.hpp"
#include "client/src/library_window/library_window_view.hpp"
#include "client/src/library/forscore_dialog.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"

namespace lib = shared::library;
namespace th = client::theme;
using client::theme::AppTheme;

namespace {

constexpr int kWidth = 760, kHeight = 560;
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
  m.scores[0].duration_seconds = 185;
  m.scores[1].duration_seconds = 260;
  m.scores[1].rating = 4;
  m.scores[0].virtual_folder_path = "Repertoire/Chamber";
  m.scores[1].virtual_folder_path = "Repertoire";
  m.virtual_folders = {"Repertoire", "Repertoire/Chamber", "Lessons"};
  lib::SetlistRecord gig{"s1", "Sunday Gig", std::nullopt, {}, 0, 0};
  gig.items.push_back({"b", std::nullopt, std::nullopt, std::nullopt, 0});
  gig.items.push_back({"a", std::nullopt, std::nullopt, std::nullopt, 1});
  gig.items.push_back({"gone", std::nullopt, std::nullopt, std::nullopt, 2});
  m.setlists.push_back(gig);
  m.setlists.push_back(lib::SetlistRecord{"s2", "Exam Pieces", std::nullopt, {}, 0, 0});
  return m;
}

// One view of the library, set up on the screens' state.
struct View {
  std::string name;
  void (*set)(client::library::LibraryUiState&, const lib::UserLibraryManifest&);
};

const std::vector<View>& views() {
  using client::library::LibraryCategory;
  using client::library::ScoreLayout;
  static const std::vector<View> all{
      {"Cards", [](auto& ui, auto&) { ui.layout = ScoreLayout::Cards; }},
      {"Table", [](auto& ui, auto&) { ui.layout = ScoreLayout::Table; }},
      {"Folders",
       [](auto& ui, auto& m) {
         ui.layout = ScoreLayout::Cards;
         ui.set_category(m, LibraryCategory::Folders);
         ui.select_folder(m, std::string("Repertoire"));
       }},
      {"Setlists",
       [](auto& ui, auto& m) {
         ui.set_category(m, LibraryCategory::Setlists);
         ui.selected_setlist = "s1";
       }},
      {"Inspector",
       [](auto& ui, auto& m) {
         ui.inspector = client::library::InspectorState::new_(m.scores[0]);
         ui.inspector->edited.tags = {"jazz", "standards"};
         ui.inspector->edited.bookmarks.push_back({"bm_1", "Bridge", 1});
       }},
      {"Rooms", [](auto& ui, auto&) { ui.view = client::library::HubView::Rooms; }},
      // Drawn by the forScore dialog over the cards (see ScreensApp::update).
      {"Forscore", [](auto& ui, auto&) { ui.layout = ScoreLayout::Cards; }},
  };
  return all;
}

// The rooms the Rooms face shows: a room of the user's with two members, another's room
// without a title (its code heads it) and an archived one with four collaborators.
client::api::RoomLibrary rooms() {
  client::api::RoomLibrary r;
  client::api::RoomCard own;
  own.room_code = "KHDZRN5FXA";
  own.hosted = true;
  own.info.title = "Bach partita";
  own.members = {"kim", "lou"};
  client::api::RoomCard bare;
  bare.room_code = "TRIO22";
  bare.owner_name = "Ruiz";
  client::api::RoomCard old;
  old.room_code = "QUARTET9";
  old.archived = true;
  old.owner_name = "Ana";
  old.info.title = "String quartet, first movement";
  old.members = {"bo", "cy", "di"};
  r.cards = {own, bare, old};
  return r;
}

// The forScore dialog's preview of a collection of two scores, the first with its bookmarks listed.
client::library::ForscoreImportState forscore() {
  client::archives::ForscoreCollectionManifest c;
  c.title = "Spring Recital";
  c.file_name = "Spring Recital.4ss";
  c.file_size = 1048576;
  c.container = client::archives::ForscoreContainerType::Setlist4ss;
  for (std::uint64_t i = 0; i < 2; ++i) {
    client::archives::ForscoreImportItem it;
    it.metadata.title = i ? "Gymnopedie No. 1" : "Sonatina in C";
    if (i) it.metadata.composer = "Erik Satie";
    it.metadata.page_count = i ? 2 : 6;
    it.index = i;
    if (!i) {
      it.bookmarks.push_back({"Allegro - Clementi", std::nullopt, std::nullopt, 1, 2, 1});
      it.bookmarks.push_back({"Andante", std::string("Clementi"), std::nullopt, 3, 4, 1});
    }
    c.items.push_back(std::move(it));
    c.setlist.push_back({i, std::nullopt});
  }
  c.total_pages = 8;
  c.total_bookmarks = 2;
  auto d = client::library::ForscoreImportState::begin("/music/Spring Recital.4ss", "/music/imports");
  d.on_inspected(std::move(c));
  d.expanded = {true, false};
  return d;
}

struct ScreensApp : platform::shell::App {
  std::vector<Picture>* pictures;
  lib::UserLibraryManifest manifest = library();
  client::api::RoomLibrary room_library = rooms();
  // No live room: its dot pulses with the clock, which a kept picture cannot follow.
  std::set<std::string> live;
  client::library_window::LibraryWindowState dialog;
  client::library::LibraryUiState ui;
  client::library_window::LibraryWindowLayout layout;
  std::size_t at = 0;  // view * themes + theme
  int frame_in_screen = 0;
  static constexpr int kFrames = 8;

  explicit ScreensApp(std::vector<Picture>* p) : pictures(p) {}

  static std::size_t count() { return views().size() * th::kThemeCount; }
  static AppTheme theme_of(std::size_t i) { return th::kAllThemes[i % th::kThemeCount]; }
  static const View& view_of(std::size_t i) { return views()[i / th::kThemeCount]; }

  void update(platform::shell::Frame& frame) override {
    if (frame_in_screen == 0) {
      th::apply_style(ImGui::GetCurrentContext(), theme_of(at));
      ui = {};
      view_of(at).set(ui, manifest);
    }
    ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({float(kWidth), float(kHeight)});
    // The page the library stands on is a panel, as the start page's is: a dialog's shield covers it.
    ImGui::Begin("library_screens", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    client::library_window::RoomsOnline online{&room_library, true, &live, nullptr, {}};
    (void)client::library_window::render_library(manifest, ui, 0, layout, online);
    ImGui::End();
    if (view_of(at).name == "Forscore") {
      if (!dialog.runtime.forscore_import) dialog.runtime.forscore_import = forscore();
      (void)client::library_window::forscore_import_modal::render(dialog, manifest);
    }
    if (++frame_in_screen >= kFrames) {
      pictures->emplace_back();
      platform::shell::add_paint_callback(ImGui::GetForegroundDrawList(), {0, 0, 0, 0},
                                          std::make_shared<theme_pictures::Read>(&pictures->back()));
      frame_in_screen = 0;
      if (++at == count()) {
        frame.close_window();
        return;
      }
    }
    frame.request_repaint();
  }
  std::array<float, 4> clear_color() const override { return {0.5f, 0.5f, 0.5f, 1.0f}; }
};

int run_inside(const std::filesystem::path& refs) {
  std::vector<Picture> pictures;
  pictures.reserve(ScreensApp::count());
  std::vector<std::string> names;
  for (std::size_t i = 0; i < ScreensApp::count(); ++i)
    names.push_back(ScreensApp::view_of(i).name + "-" + std::string(th::app_theme_name(ScreensApp::theme_of(i))));
  platform::shell::NativeOptions options;
  options.window.inner_size = platform::shell::Vec2{static_cast<float>(kWidth), static_cast<float>(kHeight)};
  const auto state = std::filesystem::temp_directory_path() / ("library_screens_state_" + std::to_string(::getpid()));
  options.state_dir = state;
  options.persist_window = false;
  options.vsync = false;
  auto result = platform::shell::run("Tessaline", std::move(options), [&](platform::shell::CreationContext& cc) {
    th::apply_style(cc.imgui, AppTheme::SonataGold);
    return std::make_unique<ScreensApp>(&pictures);
  });
  std::filesystem::remove_all(state);
  if (!result) {
    std::printf("[FAIL] the window ran: %s\n", result.error().c_str());
    return 1;
  }
  if (pictures.size() != names.size()) {
    std::printf("[FAIL] %zu pictures for %zu views\n", pictures.size(), names.size());
    return 1;
  }
  return theme_pictures::compare_or_write_named(kProgram, pictures, names, refs) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::xvfb_main(argc, argv, kProgram, "client/tests/fixtures/library_screens", run_inside);
}
