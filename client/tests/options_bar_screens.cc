// The options bar with the staff row and its time field, and the chord builder, drawn in a real
// window under a virtual X screen in each of the five themes, read back from the framebuffer and
// compared with the pictures kept in fixtures/options_bar_screens (made by this program with
// OPTIONS_BAR_SCREENS_WRITE=1). A picture matches when
// at most 0.01 % of its pixels differ by more than 24 in a channel.
//
// Run without a display it starts itself again under xvfb-run; without xvfb-run it fails.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/tests/theme_pictures.hpp"

#include "client/tests/options_bar_screens_scene.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"
#include "platform/src/shell/gl.hpp"
#include "platform/src/shell/paint_callback.hpp"
#include "platform/src/shell/shell.hpp"

namespace shell = platform::shell;
using client::theme::AppTheme;

namespace {

using options_bar_screens::kHeight;
using options_bar_screens::kWidth;
const theme_pictures::Program kProgram{"options_bar_screens", "OPTIONS_BAR_SCREENS_WRITE", kWidth, kHeight};

using theme_pictures::Picture;

struct ScreensApp : theme_pictures::ThemesApp {
  options_bar_screens::Scene scene;
  explicit ScreensApp(std::vector<Picture>* p) : ThemesApp(p) {}
  void draw(AppTheme) override { scene.draw(); }
};

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::screens_main<ScreensApp>(argc, argv, kProgram, "client/tests/fixtures/options_bar_screens");
}
