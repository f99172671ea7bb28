// The tool rail with an open flyout and the timeline bar, drawn in a real window under a virtual X
// screen in each of the five themes, read back from the framebuffer and compared with the pictures
// kept beside this file (made by this program with CHROME_SCREENS_WRITE=1). A picture matches when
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

#include "client/src/chrome/gui.hpp"
#include "client/src/chrome/rail_gui.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"
#include "platform/src/shell/gl.hpp"
#include "platform/src/shell/paint_callback.hpp"
#include "platform/src/shell/shell.hpp"
#include "tests/support/run_tool.hpp"

namespace shell = platform::shell;
using namespace client::chrome;
using client::theme::AppTheme;

namespace {

constexpr int kWidth = 960, kHeight = 600;
const theme_pictures::Program kProgram{"chrome_screens", "CHROME_SCREENS_WRITE", kWidth, kHeight};

using theme_pictures::Picture;

struct ScreensApp : theme_pictures::ThemesApp {
  ChromeRegistry reg;
  RailPositions positions;
  TimelineIndexView index = [] {
    std::vector<TimelineEntry> e;
    for (int i = 0; i < 12; ++i) e.push_back({"Pen stroke", 1'700'000'000'000 + i * 60'000});
    return TimelineIndexView::of(std::move(e));
  }();
  explicit ScreensApp(std::vector<Picture>* p) : ThemesApp(p) {}

  void draw(AppTheme th) override {
    ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
    begin_frame(reg);
    const Rect screen{{0, 0}, {static_cast<float>(kWidth), static_cast<float>(kHeight)}};
    RailInput in;
    in.screen = screen;
    in.free_area = screen;
    in.rail = 0;
    in.current = client::tools::ToolType::Chords;
    in.positions = &positions;
    in.open_flyout = 0;
    const RailOutput out = show_tool_rail(reg, in, th);
    const auto hubs = rail_hubs(0, false, false, {});
    show_flyout(reg, hubs[0], flyout_anchor(rect_of(reg, "tool_rail"), out.hub_rects[0]), in.current, th);
    show_timeline_bar(reg, {screen, &index, index.moments[7], false, 1}, th);
  }
};

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::screens_main<ScreensApp>(argc, argv, kProgram, "client/tests/fixtures/chrome_screens");
}
