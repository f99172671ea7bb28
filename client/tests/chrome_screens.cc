// The tool rail with an open flyout and the timeline bar, drawn in a real window under a virtual X
// screen in each of the five themes, read back from the framebuffer and compared with the pictures
// kept beside this file (made by this program with CHROME_SCREENS_WRITE=1). A picture matches when
// at most 0.01 % of its pixels differ by more than 24 in a channel.
//
// Run without a display it starts itself again under xvfb-run; without xvfb-run it fails.
#include <memory>
#include <vector>

#include "client/tests/chrome_screens_scene.hpp"
#include "client/tests/theme_pictures.hpp"

using client::theme::AppTheme;

namespace {

constexpr int kWidth = 960, kHeight = 600;
const theme_pictures::Program kProgram{"chrome_screens", "CHROME_SCREENS_WRITE", kWidth, kHeight};

using theme_pictures::Picture;

struct ScreensApp : theme_pictures::ThemesApp {
  std::shared_ptr<chrome_screens::Scene> scene = chrome_screens::make_scene();
  explicit ScreensApp(std::vector<Picture>* p) : ThemesApp(p) {}

  void draw(AppTheme th) override { chrome_screens::draw_scene(*scene, th, kWidth, kHeight); }
};

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::screens_main<ScreensApp>(argc, argv, kProgram, "client/tests/fixtures/chrome_screens");
}
