// The passage audition's marks (a dial, the playhead, a note preview, doubtful and unverified
// bars, the verdict rows and a selection label) drawn in a real window under a virtual X screen,
// once in each of the five themes, read back from the framebuffer and compared with the pictures
// kept in fixtures/notation_tools_screens (made by this program with NOTATION_TOOLS_SCREENS_WRITE=1).
// A picture matches when at most 0.01 % of its pixels differ by more than 24 in a channel.
//
// Run without a display it starts itself again under xvfb-run; without xvfb-run it fails.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "client/tests/theme_pictures.hpp"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"
#include "platform/src/shell/paint_callback.hpp"
#include "platform/src/shell/shell.hpp"
#include "client/tests/notation_tools_screens_scene.hpp"

namespace shell = platform::shell;
using client::theme::AppTheme;

namespace {

constexpr int kWidth = 960, kHeight = 600;
const theme_pictures::Program kProgram{"notation_tools_screens", "NOTATION_TOOLS_SCREENS_WRITE", kWidth, kHeight};

using theme_pictures::Picture;

struct ScreensApp : theme_pictures::ThemesApp {
  client::theme::Shapes shapes;
  explicit ScreensApp(std::vector<Picture>* p) : ThemesApp(p, 4) {}

  void draw(AppTheme) override {
    if (shapes.empty()) shapes = notation_tools_screens::scene_shapes();
    client::theme::paint(ImGui::GetForegroundDrawList(), shapes);
  }
};

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::screens_main<ScreensApp>(argc, argv, kProgram, "client/tests/fixtures/notation_tools_screens");
}
