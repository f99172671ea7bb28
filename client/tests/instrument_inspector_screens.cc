// The keyboard and fingerboard inspectors drawn in a real window under a virtual X screen in each
// of the five themes, read back from the framebuffer and compared with the pictures kept beside
// this file (made by this program with INSPECTOR_SCREENS_WRITE=1). A picture matches when at most
// 0.01 % of its pixels differ by more than 24 in a channel.
//
// Run without a display it starts itself again under xvfb-run; without xvfb-run it fails.
#include <filesystem>
#include <memory>
#include <vector>

#include "client/tests/theme_pictures.hpp"

#include "client/src/instrument_inspectors/inspectors.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"

namespace shell = platform::shell;
namespace ii = client::instrument_inspectors;
namespace pk = shared::piano_keyboard;
namespace vf = shared::violin_fingerboard;
using client::theme::AppTheme;

namespace {

constexpr int kWidth = 760, kHeight = 420;
const theme_pictures::Program kProgram{"instrument_inspector_screens", "INSPECTOR_SCREENS_WRITE", kWidth, kHeight};

using theme_pictures::Picture;

struct ScreensApp : theme_pictures::ThemesApp {
  // A right-hand five-finger diagram over two octaves, and a first-position fingerboard with its
  // high second finger: the two inspectors as a pupil's first lesson would open them.
  pk::PianoKeyboardData keyboard =
      pk::PianoKeyboardData::from_preset("k", "teacher", 0, {0.2f, 0.2f}, pk::KeyboardPreset::FiveFinger, 2,
                                         pk::KeyLabels::Pitches, pk::KeyboardHand::Right, 1, {0x1c, 0x42, 0x96, 255});
  ii::ViolinFingerboardEditor fingerboard{
      vf::ViolinFingerboardData::from_preset("f", "teacher", 0, vf::FingerboardPreset::FirstHigh2,
                                             {0x3a, 0x3a, 0x3c, 255}, {0.6f, 0.2f}, 1),
      std::string("f"), 0, false};
  explicit ScreensApp(std::vector<Picture>* p) : ThemesApp(p) {}

  void draw(AppTheme) override {
    ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
    bool finish = false, close = false;
    ii::draw_piano_keyboard_inspector(ii::Rect::from_size({12, 12}, ii::keyboard_inspector_size(keyboard.octaves)),
                                      keyboard, pk::editor_multiplier(keyboard.octaves), finish);
    ii::draw_violin_fingerboard_inspector(fingerboard, {520, 40}, ii::Rect{{0, 0}, {float(kWidth), float(kHeight)}},
                                          {{}, [&close] { close = true; }});
    if (finish || close) {
      std::printf("[FAIL] an inspector closed without any input\n");
      std::exit(1);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::screens_main<ScreensApp>(argc, argv, kProgram,
                                                  "client/tests/fixtures/instrument_inspector_screens");
}
