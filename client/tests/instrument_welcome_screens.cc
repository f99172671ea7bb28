// The first run's welcome, after its entrance, drawn in a real window under a virtual X screen in
// each of the five themes, read back from the framebuffer and compared with the pictures kept in
// instrument_welcome_screens/ beside this file (made by this program with
// INSTRUMENT_WELCOME_SCREENS_WRITE=1). The guitar's card is ticked, so the selected face, the badge
// and the figures' two inks are all in the picture.
//
// Run without a display it starts itself again under xvfb-run; without xvfb-run it fails.
#include <vector>

#include "client/tests/theme_pictures.hpp"

#include "client/src/ui/onboarding/instrument_welcome.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace iw = client::ui::instrument_welcome;
using client::theme::AppTheme;

namespace {

constexpr int kWidth = 800, kHeight = 600;
const theme_pictures::Program kProgram{"instrument_welcome_screens", "INSTRUMENT_WELCOME_SCREENS_WRITE", kWidth,
                                       kHeight};

struct ScreensApp : theme_pictures::ThemesApp {
  explicit ScreensApp(std::vector<theme_pictures::Picture>* p) : ThemesApp(p) {}

  void draw(AppTheme) override {
    // A second passes every frame, so the entrance has ended when the picture is read.
    ImGui::GetCurrentContext()->Time += 1.0;
    ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
    // The guitar ticked, as the welcome keeps its picks between frames.
    client::theme::temp_set(ImHashStr("picked", 0, ImHashStr("instrument_welcome")), 2.0);
    (void)iw::render();
  }
};

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::screens_main<ScreensApp>(argc, argv, kProgram, "client/tests/instrument_welcome_screens");
}
