// The top strip and one option row of each tool family, drawn in a real window under a virtual X
// screen in each of the five themes, read back from the framebuffer and compared with the
// pictures kept beside this file (made by this program with TOOLBOX_SCREENS_WRITE=1). A picture
// matches when at most 0.01 % of its pixels differ by more than 24 in a channel.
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

#include "client/tests/toolbox_screens_scene.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"
#include "platform/src/shell/gl.hpp"
#include "platform/src/shell/paint_callback.hpp"
#include "platform/src/shell/shell.hpp"

namespace shell = platform::shell;
using namespace client::ui::toolbar;
using client::theme::AppTheme;

namespace {

using toolbox_screens::kHeight;
using toolbox_screens::kWidth;
const theme_pictures::Program kProgram{"toolbox_screens", "TOOLBOX_SCREENS_WRITE", kWidth, kHeight};

using theme_pictures::Picture;

struct ScreensApp : theme_pictures::ThemesApp {
  ImGuiContext* gui = nullptr;  // the current context
  StripState strip = [] {
    StripState s;
    s.pdf_path = "/scores/Cello Suite No. 1.pdf";
    s.loaded_pdf_path = s.pdf_path;
    s.reading_playable = 1;
    s.hands_free_enabled = s.acoustic_enabled = true;
    s.page_count = 3;
    s.presenter_active = true;
    s.own_zoom_span = 1.0f;
    s.presenter_zoom_span = 1.3f;
    return s;
  }();
  explicit ScreensApp(std::vector<Picture>* p) : ThemesApp(p) {}

  void draw(AppTheme th) override { toolbox_screens::draw_scene(gui, strip, th); }
};

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::screens_main<ScreensApp>(argc, argv, kProgram, "client/tests/fixtures/toolbox_screens");
}
