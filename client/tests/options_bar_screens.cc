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

#include "client/src/options_bar/bar_gui.hpp"
#include "client/src/options_bar/instrument_rows.hpp"
#include "client/src/options_bar/rows_gui.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"
#include "platform/src/shell/gl.hpp"
#include "platform/src/shell/paint_callback.hpp"
#include "platform/src/shell/shell.hpp"
#include "tests/support/run_tool.hpp"

namespace shell = platform::shell;
using namespace client::options_bar;
using client::theme::AppTheme;

namespace {

constexpr int kWidth = 960, kHeight = 600;
const theme_pictures::Program kProgram{"options_bar_screens", "OPTIONS_BAR_SCREENS_WRITE", kWidth, kHeight};

using theme_pictures::Picture;

// The staff row's strip as the toolbox draws it: the clef and time lists and the note values.
struct StaffStripStandIn {
  StaffResults operator()(Row& row) const {
    draw_segment(row, "\U0001d11e Treble \u23f7", true);
    draw_segment(row, "4/4 \u23f7", true);
    for (const char* v : {"\u2669", "\u266a", "\u266b"}) draw_segment(row, v, std::string_view(v) == "\u2669");
    draw_check_segment(row, "Dot", false);
    draw_check_segment(row, "Rest", true);
    return {};
  }
};

struct Staffless : StaffDocument {};

struct Services : BarServices {
  TimeFieldState field{true, "7/8"};
  sb::StaffArmed armed;
  Staffless doc;
  void tool_row(Row& row, ToolRow r, uint8_t, const std::optional<std::string>&, BarContext&) override {
    if (r != ToolRow::Staff) return;
    StaffRowInput in;
    in.cards_at = {12, 84};
    draw_staff_row(row, armed, field, in, StaffStripStandIn{}, doc);
  }
};

struct ScreensApp : theme_pictures::ThemesApp {
  client::chrome::ChromeRegistry reg;
  Services services;
  OptionsBarState state;
  ChordBuilderState builder{true, "Cmaj7/G", std::nullopt};
  shared::chord_symbol::Chord chord = [] {
    shared::chord_symbol::Chord c;
    c.kind = shared::chord_symbol::ChordKind::Major7;
    c.bass = shared::chord_symbol::Pitch{shared::chord_symbol::Letter::G, shared::chord_symbol::Accidental::Natural};
    return c;
  }();
  explicit ScreensApp(std::vector<Picture>* p) : ThemesApp(p) {
    state.random = [](uint32_t) { return 0u; };
  }

  void draw(AppTheme) override {
    ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
    client::chrome::begin_frame(reg);
    BarContext ctx;
    ctx.tool = ToolType::Staff;
    ctx.board = {{0, 0}, {static_cast<float>(kWidth), static_cast<float>(kHeight)}};
    ctx.registry = &reg;
    services.field.open = true;
    render_options_bar(ctx, state, services);
    builder.open = true;
    draw_chord_builder(builder, chord, {12, 150}, nullptr, false);
  }
};

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::screens_main<ScreensApp>(argc, argv, kProgram, "client/tests/fixtures/options_bar_screens");
}
