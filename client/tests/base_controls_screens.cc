// The toolkit's plain widgets with the theme's base visuals (a label, buttons, a ticked and an
// empty checkbox, a selected and a plain item), drawn in a real window under a virtual X screen
// in each of the five themes, read back from the framebuffer and compared with the pictures kept
// beside this file (made by this program with BASE_CONTROLS_SCREENS_WRITE=1). A picture matches
// when at most 0.01 % of its pixels differ by more than 24 in a channel.
//
// Run without a display it starts itself again under xvfb-run; without xvfb-run it fails.
#include <filesystem>
#include <memory>
#include <vector>

#include "client/tests/theme_pictures.hpp"

#include "client/src/theme/style.hpp"
#include "client/src/theme/base_controls.hpp"
#include "imgui.h"

namespace shell = platform::shell;
using client::theme::AppTheme;

namespace {

constexpr int kWidth = 520, kHeight = 260;
const theme_pictures::Program kProgram{"base_controls_screens", "BASE_CONTROLS_SCREENS_WRITE", kWidth, kHeight};

using theme_pictures::Picture;

struct ScreensApp : theme_pictures::ThemesApp {
  bool ticked = true, empty = false;
  explicit ScreensApp(std::vector<Picture>* p) : ThemesApp(p) {}

  void draw(AppTheme) override {
    ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({float(kWidth), float(kHeight)});
    ImGui::Begin("base_controls_screens", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted("Room settings");
    client::theme::button("Leave Room & Open");
    ImGui::SameLine();
    client::theme::button("Archive");
    client::theme::checkbox("Anyone with the room code can join", &ticked);
    client::theme::checkbox("People who join with the code can only view", &empty);
    client::theme::selectable("Sonata Gold", true, 0, {185, 30});
    client::theme::selectable("Nocturn", false, 0, {185, 30});
    ImGui::End();
  }
};

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::screens_main<ScreensApp>(argc, argv, kProgram, "client/tests/fixtures/base_controls_screens");
}
