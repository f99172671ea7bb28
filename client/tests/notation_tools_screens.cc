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

#include "client/src/notation_tools/audition_painters.hpp"
#include "client/src/notation_tools/verdict_rows.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"
#include "platform/src/shell/paint_callback.hpp"
#include "platform/src/shell/shell.hpp"

namespace shell = platform::shell;
namespace au = client::notation_tools::audition;
using client::theme::AppTheme;

namespace {

constexpr int kWidth = 960, kHeight = 600;
const theme_pictures::Program kProgram{"notation_tools_screens", "NOTATION_TOOLS_SCREENS_WRITE", kWidth, kHeight};

using theme_pictures::Picture;

au::Shapes scene() {
  const au::Measure measure = [](const std::string& t, float size) {
    const auto v = client::theme::measure_text(t, size);
    return au::Vec2{v.x, v.y};
  };
  const au::Rect page{40, 40, 920, 580};
  const au::Rgba blue{30, 80, 200, 255};
  au::Shapes out;
  out.push_back({au::ShapeKind::Fill, page, 0, 0, {250, 248, 242, 255}, {}, {}, 0});
  au::paint_dial(out, measure, {"C4 E4 G4", 0.2f, 0.45f, 0.4f, 0.55f, 0.35f, 0.6f}, page, blue, 0.5f);
  au::paint_score_playhead(out, measure, {{"A3"}, 0.35f, 0.5f, 0.4f, 0.55f, 0, 0}, page, blue);
  au::paint_note_preview(out, measure, {"F#5", 0.0, 1.0, 0.5f, 0.3f}, 0.5, page, blue);
  au::paint_score_doubtful(out, {{0, {0.55f, 0.4f, 0.7f, 0.55f}}}, 0, page);
  au::UnreadableBar bad;
  bad.reason = "does_not_fill";
  bad.fallback = "partial_notes";
  bad.suspects = {{0.8f, 0.47f}, {0.85f, 0.5f}};
  bad.bar = 9;
  bad.x0 = 0.75f, bad.x1 = 0.95f, bad.top = 0.4f, bad.bottom = 0.55f;
  au::UnreadableBar fixed = bad;
  fixed.bar = 3;
  fixed.fixed = true;
  fixed.x0 = 0.05f, fixed.x1 = 0.15f;
  au::UnreadableBar padded = bad;
  padded.bar = 12;
  padded.partly_read = true;
  padded.x0 = 0.4f, padded.x1 = 0.5f, padded.top = 0.75f, padded.bottom = 0.9f;
  padded.suspects = {{0.45f, 0.8f}};
  au::paint_unverified_marks(out, measure, {bad, fixed, padded}, page);
  const au::Rect selection{page.x0 + 0.7f * 880, page.y0 + 0.4f * 540 - 6, page.x0 + 0.97f * 880,
                           page.y0 + 0.55f * 540 + 6};
  const au::VerdictLookup up = [](std::uint32_t, std::uint32_t, std::uint32_t) { return std::optional(au::Verdict::Up); };
  const auto rows = au::paint_verdict_rows(measure, {bad}, {}, selection, page, up,
                                           au::RowsNote{0, 9, "Thanks \u2014 noted"}, false, std::nullopt, std::nullopt);
  for (const auto& s : rows.shapes)
    if (s.text != "bar_fixer_icon") out.push_back(s);
  au::paint_selection_label_at(out, measure, selection, 1, true, "Bars 9\u201310", blue, selection.y1 + 18);
  return out;
}

struct ScreensApp : theme_pictures::ThemesApp {
  client::theme::Shapes shapes;
  explicit ScreensApp(std::vector<Picture>* p) : ThemesApp(p, 4) {}

  void draw(AppTheme) override {
    if (shapes.empty()) shapes = au::to_theme(scene());
    client::theme::paint(ImGui::GetForegroundDrawList(), shapes);
  }
};

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::screens_main<ScreensApp>(argc, argv, kProgram, "client/tests/fixtures/notation_tools_screens");
}
