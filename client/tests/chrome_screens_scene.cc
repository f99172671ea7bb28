/*
 * Builds one fixed scene and draws a frame of it into the current ImGui context, so repeated runs
 * yield comparable pictures. The rail comes first, then the flyout of its first hub, then the
 * timeline bar, all from the state held in the scene.
 */
#include "client/tests/chrome_screens_scene.hpp"

#include <vector>

#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/chrome/rail_gui.hpp"
#include "imgui.h"

namespace chrome_screens {

using namespace client::ui::chrome;
using shared::rehearsal_timeline::RehearsalTimelineIndex;

struct Scene {
    RailPositions positions;
  // Twelve pen strokes a minute apart, the eighth shown.
  RehearsalTimelineIndex index = [] {
    std::vector<shared::rehearsal_timeline::TimelineEntry> marks(12);
    for (std::size_t i = 0; i < marks.size(); ++i) {
      marks[i].kind = "Pen stroke";
      marks[i].at_ms = 1'700'000'000'000 + i * 60'000;
    }
    return RehearsalTimelineIndex::make(std::move(marks));
  }();
  uint64_t position = 1'700'000'000'000 + 7 * 60'000;
};

// Scene is complete only here, so callers holding the forward declaration must create it through
// this function.
std::shared_ptr<Scene> make_scene() { return std::make_shared<Scene>(); }

void draw_scene(Scene& scene, client::theme::AppTheme th, int width, int height) {
  ImGuiContext* const gui = ImGui::GetCurrentContext();
  // Far outside the screen, so no hover highlight can change the picture.
  ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
  begin_frame(gui);
  const Rect screen{{0, 0}, {static_cast<float>(width), static_cast<float>(height)}};
  RailInput in;
  in.screen = screen;
  in.free_area = screen;
  in.rail = 0;
  in.current = client::tools::ToolType::Chords;
  in.positions = &scene.positions;
  in.open_flyout = 0;
  // The rail must precede the flyout, whose anchor is computed from the rail's rectangle and its
  // hub's.
  const RailOutput out = show_tool_rail(gui, in, th);
  const auto hubs = rail_hubs(0, false, false, {});
  show_flyout(gui, hubs[0], flyout_anchor(rect_of(gui, "tool_rail"), out.hub_rects[0]), in.current, th);
  render_timeline_bar(gui, {screen, &scene.index, scene.position, false, 1}, th);
}

}  // namespace chrome_screens
