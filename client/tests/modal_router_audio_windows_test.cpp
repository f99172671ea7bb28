// The playback window of an audio clip and the audio pin's inspector: where they hang and how they are framed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "imgui_internal.h"

#include "client/src/modal_router/audio_inspector.hpp"
#include "client/src/modal_router/audio_windows.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/widgets/controls.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::modal_router {
namespace {

// The window named `name`, drawn on a 1280 by 900 screen, hangs 50 points above the bottom
// centre, `width` wide, in the theme's modal frame (its inner margins, outline and rounding)
// rather than the toolkit's plain window.
void expect_bottom_centre_in_the_modal_frame(theme::testing::Harness& h, const char* name, float width,
                                             const std::function<void()>& draw) {
  for (int i = 0; i < 3; ++i) h.frame(draw);
  const ImGuiWindow* w = ImGui::FindWindowByName(name);
  ASSERT_NE(w, nullptr);
  const widgets::WindowFrame frame = widgets::modal_frame_for(theme::active_theme());
  EXPECT_FLOAT_EQ(w->Size.x, width);
  EXPECT_FLOAT_EQ(w->Pos.x + w->Size.x / 2, 640);
  EXPECT_FLOAT_EQ(w->Pos.y + w->Size.y, 900 - 50);
  EXPECT_FLOAT_EQ(w->WindowPadding.x, frame.margin_left);
  EXPECT_FLOAT_EQ(w->WindowPadding.y, frame.margin_top);
  EXPECT_FLOAT_EQ(w->WindowBorderSize, frame.outline.width);
  EXPECT_FLOAT_EQ(w->WindowRounding, frame.rounding);
}

TEST(ModalRouterAudioWindows, ThePlaybackWindowHangsAtTheBottomCentreInTheModalFrame) {
  theme::testing::Harness h({}, {1280, 900});
  const PlaybackView view{"ann", 48000, 96000, 48000, false, false};
  expect_bottom_centre_in_the_modal_frame(h, "\U0001F50A Playing audio by ann", 260,
                                          [&] { render_playback_window(view); });
}

TEST(ModalRouterAudioWindows, TheAudioInspectorHangsAtTheBottomCentreInTheModalFrame) {
  theme::testing::Harness h({}, {1280, 900});
  InspectorView view;
  view.pin_id = "pin";
  view.pin_author = "ann";
  std::map<std::string, std::string> edits;
  expect_bottom_centre_in_the_modal_frame(h, "Audio pin###audio_inspector", 360,
                                          [&] { (void)render_audio_inspector(view, edits); });
}

// "Close" ends at the right end of the record row, with or without a record button before it.
TEST(ModalRouterAudioWindows, TheInspectorsCloseButtonEndsAtTheRowsRightEnd) {
  for (bool can_take : {false, true}) {
    SCOPED_TRACE(can_take);
    theme::testing::Harness h({}, {1280, 900});
    InspectorView view;
    view.pin_id = "pin";
    view.pin_author = "ann";
    view.can_take_here = can_take;
    std::map<std::string, std::string> edits;
    for (int i = 0; i < 3; ++i) h.frame([&] { (void)render_audio_inspector(view, edits); });
    const ImGuiWindow* w = ImGui::FindWindowByName("Audio pin###audio_inspector");
    ASSERT_NE(w, nullptr);
    // The button's own fill (the theme's secondary skin), along the last row.
    const theme::Color32 fill = secondary_skin().fill;
    const ImU32 want = IM_COL32(fill.r, fill.g, fill.b, fill.a);
    float right = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int n = 0; n < data->CmdListsCount; ++n)
      for (const ImDrawVert& v : data->CmdLists[n]->VtxBuffer)
        if (v.col == want && v.pos.y > w->Pos.y + w->Size.y - 80 && v.pos.x < w->Pos.x + w->Size.x)
          right = std::max(right, v.pos.x);
    EXPECT_NEAR(right, w->ContentRegionRect.Max.x, 2.0f) << "the button's right edge is the row's";
  }
}

}  // namespace
}  // namespace client::modal_router
