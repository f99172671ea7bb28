// The playback window of an audio clip and the audio pin's inspector: where they hang and how they are framed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <string>

#include "imgui_internal.h"

#include "client/src/modal_router/audio_inspector.hpp"
#include "client/src/modal_router/audio_windows.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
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
  const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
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
  view.modal_rule = theme::modal_rule;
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
    view.modal_rule = theme::modal_rule;
  view.modal_rule = theme::modal_rule;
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

// The playback window's times and "✅ Finished" are in the toolkit's default text colour (the
// style's label text), which in DarkRosewood is not the palette's `text`: only the compact buttons'
// labels are in `text`, and under the title the default colour is there.
TEST(ModalRouterAudioWindows, ThePlaybackTimesAndFinishedAreInTheDefaultTextColour) {
  theme::testing::Harness h(theme::AppTheme::DarkRosewood, {1280, 900});
  const theme::Color32 plain = theme::label_text(theme::AppTheme::DarkRosewood);
  const theme::Color32 palette_text = theme::tokens_for(theme::AppTheme::DarkRosewood).text;
  const PlaybackView view{"ann", 48000, 96000, 48000, false, true};
  for (int i = 0; i < 3; ++i) h.frame([&] { (void)render_playback_window(view); });
  const ImGuiWindow* w = ImGui::FindWindowByName("\U0001F50A Playing audio by ann");
  ASSERT_NE(w, nullptr);
  const ImVec2 end(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y);
  // The only vertices in `text` are the two compact buttons' one-glyph labels, "⏹" and "✖" (four each).
  EXPECT_EQ(theme::testing::vertices_in(palette_text, w->Pos, end), 8);
  // Under the title's row, where the times and "✅ Finished" stand, the default colour is there.
  const float below_title = w->Pos.y + theme::modal_frame_for(theme::AppTheme::DarkRosewood).margin_top + 20;
  EXPECT_GT(theme::testing::vertices_in(plain, ImVec2(w->Pos.x, below_title), end), 0);
}

// The track titles, the teacher's note and the time are in the toolkit's default text colour (the
// style's label text), which in DarkRosewood is not the palette's `text`: above the record row no
// vertex is in `text`, and the titles, note and time add vertices in the default colour.
TEST(ModalRouterAudioWindows, TheInspectorsTitlesNoteAndTimeAreInTheDefaultTextColour) {
  theme::testing::Harness h(theme::AppTheme::DarkRosewood, {1280, 900});
  const theme::Color32 plain = theme::label_text(theme::AppTheme::DarkRosewood);
  const theme::Color32 palette_text = theme::tokens_for(theme::AppTheme::DarkRosewood).text;
  ASSERT_FALSE(plain == palette_text);
  auto count_above_record_row = [&](const InspectorView& view, theme::Color32 c) {
    std::map<std::string, std::string> edits;
    for (int i = 0; i < 3; ++i) h.frame([&] { (void)render_audio_inspector(view, edits); });
    const ImGuiWindow* w = ImGui::FindWindowByName("Audio pin###audio_inspector");
    if (!w) return -1;
    const float bottom = w->Pos.y + w->Size.y - theme::modal_frame_for(theme::AppTheme::DarkRosewood).margin_bottom - 50;
    return theme::testing::vertices_in(c, w->Pos, ImVec2(w->Pos.x + w->Size.x, bottom));
  };
  InspectorView bare;
  bare.modal_rule = theme::modal_rule;
  bare.pin_id = "pin";
  bare.pin_author = "ann";
  InspectorView full = bare;
  full.takes.push_back({"t1", "bo", "Take by bo", "", std::string("Better!"), false, false, false});
  full.player = InspectorPlayer{0.5f, "0:01", "0:02", true};
  EXPECT_EQ(count_above_record_row(full, palette_text), 0);
  EXPECT_GT(count_above_record_row(full, plain), count_above_record_row(bare, plain));
}

// The span along x of the last frame's vertices of colour `c` between the heights `top` and
// `bottom`; none when there are none.
std::optional<std::pair<float, float>> span_of(theme::Color32 c, float top, float bottom) {
  const ImU32 want = IM_COL32(c.r, c.g, c.b, c.a);
  std::optional<std::pair<float, float>> span;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int n = 0; n < data->CmdListsCount; ++n)
    for (const ImDrawVert& v : data->CmdLists[n]->VtxBuffer) {
      if (v.col != want || v.pos.y < top || v.pos.y > bottom) continue;
      if (!span) span = std::pair{v.pos.x, v.pos.x};
      span->first = std::min(span->first, v.pos.x);
      span->second = std::max(span->second, v.pos.x);
    }
  return span;
}

// A recording one second in, from a live input, its levels at half the box.
RecordingView one_second_in() {
  RecordingView view;
  view.modal_rule = theme::modal_rule;
  view.has_stream = true;
  view.elapsed = 1;
  view.waveline.assign(kWaveValues, 0.5f);
  return view;
}

// An extra gap is added to the usual spacing between two items, once: a table of gaps under two
// spacings, and the recording window's 15 points between the waveform box and its buttons.
TEST(ModalRouterAudioWindows, AnExtraGapAddsToTheUsualSpacingOnce) {
  theme::testing::Harness h({}, {1280, 900});
  struct Case {
    float spacing, gap;
  };
  for (const Case c : {Case{4, 2}, Case{4, 15}, Case{8, 8}, Case{8, 10}}) {
    float first_bottom = 0, second_top = 0;
    h.frame([&] {
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, c.spacing));
      ImGui::Dummy(ImVec2(10, 10));
      first_bottom = ImGui::GetItemRectMax().y;
      theme::extra_gap(c.gap);
      ImGui::Dummy(ImVec2(10, 10));
      second_top = ImGui::GetItemRectMin().y;
      ImGui::PopStyleVar();
    });
    EXPECT_FLOAT_EQ(second_top - first_bottom, c.spacing + c.gap) << "spacing " << c.spacing << ", gap " << c.gap;
  }

  theme::testing::Harness spruce(theme::AppTheme::Spruce, {1280, 900});
  const RecordingView view = one_second_in();
  for (int i = 0; i < 3; ++i) spruce.frame([&] { (void)render_recording_window(view, false); });
  const ImGuiWindow* w = ImGui::FindWindowByName("audio_recording");
  ASSERT_NE(w, nullptr);
  // In Spruce the secondary buttons' fill differs from the box's control fill: the box is the
  // lowest control fill above the buttons' top.
  ASSERT_NE(secondary_skin().fill, theme::tokens().field);
  const auto ys_of = [&](theme::Color32 c) {
    std::vector<float> ys;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int n = 0; n < data->CmdListsCount; ++n)
      for (const ImDrawVert& v : data->CmdLists[n]->VtxBuffer)
        if (v.col == IM_COL32(c.r, c.g, c.b, c.a) && w->Rect().Contains(v.pos)) ys.push_back(v.pos.y);
    return ys;
  };
  const std::vector<float> buttons = ys_of(secondary_skin().fill);
  ASSERT_FALSE(buttons.empty());
  const float buttons_top = *std::min_element(buttons.begin(), buttons.end());
  float box_bottom = -1;
  for (const float y : ys_of(theme::tokens().field))
    if (y < buttons_top) box_bottom = std::max(box_bottom, y);
  ASSERT_GT(box_bottom, 0) << "the waveform box";
  // (within a point and a half: the toolkit rounds the cursor down, and the button's fill sits
  // inside its outline; one spacing more would be 4 points over)
  EXPECT_NEAR(buttons_top - box_bottom, ImGui::GetStyle().ItemSpacing.y + 15, 1.5f)
      << "waveform box to \"Cancel and stop\"";
}

// The windows' columns are centred: the recording window's "Close" (no input device) and the
// playback window's title stand in the middle of their windows; the playback slider is the
// window's 20-point interaction height tall.
TEST(ModalRouterAudioWindows, TheAudioWindowsCentreTheirColumns) {
  {
    theme::testing::Harness h({}, {1280, 900});
    const RecordingView view{.modal_rule = theme::modal_rule};  // no input device
    for (int i = 0; i < 3; ++i) h.frame([&] { (void)render_recording_window(view, false); });
    const ImGuiWindow* w = ImGui::FindWindowByName("audio_recording");
    ASSERT_NE(w, nullptr);
    const auto close = span_of(secondary_skin().fill, w->Pos.y + w->Size.y - 80, w->Pos.y + w->Size.y);
    ASSERT_TRUE(close);
    EXPECT_NEAR((close->first + close->second) / 2, w->ContentRegionRect.GetCenter().x, 1.5f) << "the Close button";
  }
  {
    theme::testing::Harness h({}, {1280, 900});
    const PlaybackView view{"ann", 48000, 96000, 48000, false, false};
    const char* name = "\U0001F50A Playing audio by ann";
    for (int i = 0; i < 3; ++i) h.frame([&] { (void)render_playback_window(view); });
    const ImGuiWindow* w = ImGui::FindWindowByName(name);
    ASSERT_NE(w, nullptr);
    const float top = w->ContentRegionRect.Min.y;
    const auto title = span_of(theme::tokens().text_strong, top, top + 18);
    ASSERT_TRUE(title);
    EXPECT_NEAR((title->first + title->second) / 2, w->ContentRegionRect.GetCenter().x, 3.0f) << "the title";
    // The slider's frame, in the idle widget fill, along the column's left edge (only the slider
    // spans the whole column): its height.
    const ImU32 frame_bg = theme::to_toolkit(theme::widget_fill(theme::active_theme(), theme::WidgetState::Idle));
    float low = 1e9f, high = -1e9f;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int n = 0; n < data->CmdListsCount; ++n)
      for (const ImDrawVert& v : data->CmdLists[n]->VtxBuffer)
        if (v.col == frame_bg && w->Rect().Contains(v.pos) && v.pos.x >= w->ContentRegionRect.Min.x - 1 &&
            v.pos.x < w->ContentRegionRect.Min.x + ImGui::GetStyle().FrameRounding + 2)
          low = std::min(low, v.pos.y), high = std::max(high, v.pos.y);
    ASSERT_LT(low, high) << "the slider is drawn";
    EXPECT_NEAR(high - low, 20.0f, 1.0f) << "the slider's height";
  }
}

}  // namespace
}  // namespace client::modal_router

namespace client::modal_router {
namespace {

// The box of the last frame's vertices of colour `c` inside `area`; none when there are none.
std::optional<ImRect> box_of(theme::Color32 c, const ImRect& area) {
  const ImU32 want = IM_COL32(c.r, c.g, c.b, c.a);
  std::optional<ImRect> box;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int n = 0; n < data->CmdListsCount; ++n)
    for (const ImDrawVert& v : data->CmdLists[n]->VtxBuffer) {
      if (v.col != want || !area.Contains(v.pos)) continue;
      if (!box) box = ImRect(v.pos, v.pos);
      box->Add(v.pos);
    }
  return box;
}

// An item that joins the column stands in the middle in the very frame it first shows: the
// no-signal help appearing once two silent seconds have passed, and "✅ Finished" widening the
// playback row when the clip ends.
TEST(ModalRouterAudioWindows, AnItemCentresInTheFrameItFirstShows) {
  {
    // (in Spruce, where the buttons' fill is not the waveform box's)
    theme::testing::Harness h(theme::AppTheme::Spruce, {1280, 900});
    ASSERT_NE(secondary_skin().fill, theme::tokens().field);
    RecordingView view = one_second_in();
    for (int i = 0; i < 3; ++i) h.frame([&] { (void)render_recording_window(view, false); });
    view.elapsed = 2.5;
    view.has_signal = false;  // two silent seconds have passed
    h.frame([&] { (void)render_recording_window(view, false); });
    const ImGuiWindow* w = ImGui::FindWindowByName("audio_recording");
    ASSERT_NE(w, nullptr);
    const auto warning = box_of(theme::tokens().danger, w->Rect());
    const auto buttons = box_of(secondary_skin().fill, w->Rect());
    ASSERT_TRUE(warning) << "the no-signal warning is drawn";
    ASSERT_TRUE(buttons) << "the buttons are drawn";
    // The help under the warning, in the muted colour, above the buttons.
    const auto help =
        box_of(theme::tokens().text_muted, ImRect(w->Pos.x, warning->Max.y, w->Pos.x + w->Size.x, buttons->Min.y));
    ASSERT_TRUE(help) << "the no-signal help is drawn";
    EXPECT_NEAR(help->GetCenter().x, w->ContentRegionRect.GetCenter().x, 2.0f) << "the help's first frame";
  }
  {
    theme::testing::Harness h({}, {1280, 900});
    PlaybackView view{"ann", 48000, 96000, 48000, false, false};
    const char* name = "\U0001F50A Playing audio by ann";
    for (int i = 0; i < 3; ++i) h.frame([&] { (void)render_playback_window(view); });
    view.finished = true;
    view.position = view.total;
    h.frame([&] { (void)render_playback_window(view); });
    const ImGuiWindow* w = ImGui::FindWindowByName(name);
    ASSERT_NE(w, nullptr);
    // The row's last item, "Finished", ends as far from the content's right edge as the row's
    // first, the play button, starts from its left (the button's fill is a pill whose top edge
    // runs between its two half-circle ends).
    const ImRect row(w->Pos.x, w->ContentRegionRect.Max.y - 30, w->Pos.x + w->Size.x, w->ContentRegionRect.Max.y + 1);
    const auto play_top = box_of(theme::primary_fill_stops(theme::active_theme(), 0).first, row);
    const auto finished = box_of(theme::label_text(theme::active_theme()), row);
    ASSERT_TRUE(play_top && finished) << "the play button and \"Finished\" are drawn";
    const float play_left = play_top->Min.x - 27.0f / 2;
    EXPECT_NEAR(play_left - w->ContentRegionRect.Min.x, w->ContentRegionRect.Max.x - finished->Max.x, 3.0f)
        << "the row's first frame with \"Finished\"";
  }
}

}  // namespace
}  // namespace client::modal_router
