#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/ui/metric_ruler_rhythm_editor/rhythm_editor.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::ui::metric_ruler_rhythm_editor {

// The editor is drawn with the options bar's widget kit, whose trace the tests read.
using namespace ui::toolbar;
namespace {

using theme::testing::Harness;

struct Editor {
  Harness h;
  mr::MetricRulerConfig config;
  mr::CustomRhythm rhythm;
  mr::Rail rail = mr::Rail::Top;
  bool rests = false;
  std::optional<RhythmEdit> last;
  explicit Editor(theme::AppTheme theme = theme::AppTheme::SonataGold) : h(theme) { set_trace(true); }
  ~Editor() { set_trace(false); }
  std::function<void()> body() {
    return [this] {
      trace().clear();
      if (auto e = render_rhythm_editor({{100, 100}, {400, 140}}, config, rhythm, rail, rests)) last = e;
    };
  }
  void frame() { h.frame(body()); }
  // Two frames first: a window that appeared on the first is hidden for it and takes no pointer.
  void click(std::string_view label) {
    frame();
    frame();
    const TracedItem* t = traced(label);
    ASSERT_NE(t, nullptr) << label;
    h.click({t->rect.center().x, t->rect.center().y}, body());
    frame();
  }
  // Every palette button drawn on the last frame, with whether it was enabled.
  std::vector<const TracedItem*> values() const {
    std::vector<const TracedItem*> out;
    for (const auto& t : trace())
      if (t.label.find("note") != std::string::npos || t.label.find("rest") != std::string::npos) out.push_back(&t);
    return out;
  }
};

TEST(OptionsBarRhythmEditor, PlacementAboveOrBelowTheRuler) {
  EditorPlacement low = rhythm_editor_placement({{50, 400}, {300, 430}}, 0);
  EXPECT_TRUE(low.bottom_left);
  EXPECT_FLOAT_EQ(low.at.y, 390);
  EditorPlacement high = rhythm_editor_placement({{50, 200}, {300, 230}}, 0);
  EXPECT_FALSE(high.bottom_left);
  EXPECT_FLOAT_EQ(high.at.y, 240);
  EXPECT_FLOAT_EQ(high.at.x, 50);
}

// A ruler more than 260 points down has the editor above it, its bottom-left corner 10 points over
// the ruler's top, while the editor fits there; one taller than the room above it goes below the
// ruler instead, so that its top row and "Done" stay on the screen.
TEST(OptionsBarRhythmEditor, TheEditorGoesBelowARulerWithTooLittleRoomAboveIt) {
  Editor e;
  const auto placed = [&](float ruler_top) {
    const Rect ruler{{50, ruler_top}, {300, ruler_top + 30}};
    for (int i = 0; i < 3; ++i)
      e.h.frame([&] { (void)render_rhythm_editor(ruler, e.config, e.rhythm, e.rail, e.rests); });
    const ImGuiWindow* w = ImGui::FindWindowByName("##metric_ruler_rhythm_editor");
    EXPECT_NE(w, nullptr);
    return w ? Rect{{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}} : Rect{};
  };
  const float height = placed(100).height();
  ASSERT_GT(height, 100);
  const Rect roomy = placed(height + 100);
  EXPECT_NEAR(roomy.max.y, height + 90, 1.0) << "above the ruler when it fits";
  const Rect tight = placed(270);
  ASSERT_LT(270 - 10 - height, 0) << "the editor is taller than the room above this ruler";
  EXPECT_NEAR(tight.min.y, 310, 1.0) << "below the ruler, on the screen";
  EXPECT_GE(tight.min.y, 0);
}

// A value's glyph stands with its ink centred across the button (3 points to the right for a
// tuplet), whatever room its advance leaves on either side.
// The editor floats in the popup frame of the style, not in the frame of a window: edged in the
// border colour, filled with the popup's fill and with the popup's shadow below it, as the lists
// and colour popups.
TEST(OptionsBarRhythmEditor, StandsInThePopupFrame) {
  Editor e;
  e.frame();
  e.frame();
  const ImGuiWindow* w = ImGui::FindWindowByName("##metric_ruler_rhythm_editor");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->WindowBorderSize, 0) << "the window draws no edge of its own";
  const ImVec2 min = w->Pos, max{w->Pos.x + w->Size.x, w->Pos.y + w->Size.y};
  const theme::Color32 border = theme::tokens_for(theme::AppTheme::SonataGold).border;
  EXPECT_GT(theme::testing::vertices_in(border, {min.x, min.y - 1.5f}, {max.x, min.y + 1.5f}), 0);
  EXPECT_GT(theme::testing::vertices_in(border, {min.x, max.y - 1.5f}, {max.x, max.y + 1.5f}), 0);
  int shadow = 0;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
      if (v.pos.y > max.y + 2 && v.pos.x > min.x && v.pos.x < max.x && (v.col >> IM_COL32_A_SHIFT) > 0 &&
          (v.col & 0x00FFFFFFu) == 0)
        ++shadow;
  EXPECT_GT(shadow, 0) << "no shadow below the card";
}

TEST(OptionsBarRhythmEditor, TheGlyphsInkIsCentredInItsButton) {
  theme::testing::Harness h;
  const Rect button = Rect::from_size({100, 50}, {30, 34});
  for (const mr::RhythmNote n : {mr::RhythmNote{mr::NoteValue::Eighth}, mr::RhythmNote{mr::NoteValue::Whole}}) {
    const std::string glyph = n.glyph();
    for (float shift : {0.0f, 3.0f}) {
      const theme::Vec2 at = value_glyph_origin(button, glyph, shift);
      const auto ink = theme::text_ink_box(glyph, 20, theme::Family::Smufl, at);
      ASSERT_TRUE(ink) << glyph;
      EXPECT_NEAR(ink->center().x, button.center().x + shift, 0.01) << glyph;
    }
  }
}

TEST(OptionsBarRhythmEditor, AnEmptyRailDisablesRemoveAndClear) {
  Editor e;
  // The bottom rail is the beat until it is written: full, so it can be taken back.
  e.click("Bottom");
  EXPECT_EQ(e.rail, mr::Rail::Bottom);
  e.click("Remove last");
  ASSERT_TRUE(e.last);
  e.last.reset();
  e.click("Top");
  EXPECT_EQ(e.rail, mr::Rail::Top);
  e.click("Remove last");
  EXPECT_FALSE(e.last.has_value());
  e.click("Clear");
  EXPECT_FALSE(e.last.has_value());
  // Every value fits an empty bar of four quarters.
  e.frame();
  const auto vs = e.values();
  ASSERT_FALSE(vs.empty());
  bool any_enabled = false;
  for (const auto* v : vs) any_enabled |= v->selected;
  EXPECT_TRUE(any_enabled);
  const auto status = [&](const std::string& text) {
    return std::any_of(trace().begin(), trace().end(), [&](const TracedItem& t) { return t.label == text; });
  };
  EXPECT_TRUE(status("Beat 1 of 4 \u00b7 4 beats left"));
}

// The rail written and the rest mode are the caller's to keep: a frame with nothing clicked hands
// them back as they were given, whatever an earlier card chose.
TEST(OptionsBarRhythmEditor, TheRailAndTheRestModeAreTheCallersToKeep) {
  Editor e;
  e.click("Top");
  e.click("Note");
  for (const auto& [rail_in, rests_in] : {std::pair{mr::Rail::Bottom, true}, std::pair{mr::Rail::Top, false},
                                          std::pair{mr::Rail::Bottom, false}}) {
    mr::Rail rail = rail_in;
    bool rests = rests_in;
    e.h.frame([&] { (void)render_rhythm_editor({{100, 100}, {400, 140}}, e.config, e.rhythm, rail, rests); });
    EXPECT_EQ(rail, rail_in);
    EXPECT_EQ(rests, rests_in);
  }
}

TEST(OptionsBarRhythmEditor, AFullMeasureDisablesThePalette) {
  Editor e;
  e.rhythm.notes = std::vector<mr::RhythmNote>(4, mr::RhythmNote{});  // four quarters
  e.frame();
  for (const auto* v : e.values()) EXPECT_FALSE(v->selected) << v->label;
  EXPECT_TRUE(std::any_of(trace().begin(), trace().end(), [](const TracedItem& t) { return t.label == "Measure full"; }));
  e.click("Remove last");
  ASSERT_TRUE(e.last);
  EXPECT_TRUE(std::holds_alternative<rhythm_edit::RemoveLast>(*e.last));
  e.click("Clear");
  EXPECT_TRUE(std::holds_alternative<rhythm_edit::Clear>(*e.last));
}

TEST(OptionsBarRhythmEditor, RestModeOffersRests) {
  Editor e;
  e.click("Rest");
  EXPECT_TRUE(e.rests);
  e.frame();
  const auto vs = e.values();
  ASSERT_FALSE(vs.empty());
  for (const auto* v : vs) EXPECT_NE(v->label.find("rest"), std::string::npos) << v->label;
  const TracedItem* first = nullptr;
  for (const auto* v : vs)
    if (v->selected) {
      first = v;
      break;
    }
  ASSERT_NE(first, nullptr);
  const std::string label = first->label;
  e.click(label);
  ASSERT_TRUE(e.last);
  const auto* add = std::get_if<rhythm_edit::Add>(&*e.last);
  ASSERT_NE(add, nullptr);
  EXPECT_TRUE(add->note.rest);
  EXPECT_EQ(add->note.describe(), label);
  e.click("Bottom");
  EXPECT_EQ(e.rail, mr::Rail::Bottom);
  e.click("Done");
  EXPECT_TRUE(std::holds_alternative<rhythm_edit::Close>(*e.last));
}

// A value button is framed like the toolkit's other buttons in each state: no outline in the dark
// themes, the border at rest and the accent under the pointer in the light ones.
TEST(OptionsBarRhythmEditor, ValueButtonsTakeTheOutlineOfTheirState) {
  struct Case {
    theme::AppTheme theme;
    bool hovered;
  };
  for (const Case c : {Case{theme::AppTheme::SonataGold, false}, Case{theme::AppTheme::SonataGold, true},
                       Case{theme::AppTheme::DarkRosewood, false}, Case{theme::AppTheme::DarkRosewood, true}}) {
    SCOPED_TRACE(testing::Message() << int(c.theme) << (c.hovered ? " hovered" : " idle"));
    Editor e(c.theme);
    e.frame();
    e.frame();
    const auto vs = e.values();
    const auto it = std::find_if(vs.begin(), vs.end(), [](const TracedItem* v) { return v->selected; });
    ASSERT_NE(it, vs.end());
    const Rect button = (*it)->rect;
    e.h.move(c.hovered ? ImVec2(button.center().x, button.center().y) : ImVec2(5, 5));
    e.frame();
    e.frame();
    const theme::StateLook want =
        theme::widget_look(c.theme, c.hovered ? theme::WidgetState::Hovered : theme::WidgetState::Idle);
    const ImVec2 lo(button.min.x - 2, button.min.y - 2), hi(button.max.x + 2, button.max.y + 2);
    if (want.outline_width > 0) {
      EXPECT_GT(theme::testing::vertices_in(want.outline, lo, hi), 0);
    }
    const theme::Color32 border = theme::tokens().border;
    if (want.outline_width == 0 || !(want.outline == border)) {
      EXPECT_EQ(theme::testing::vertices_in(border, lo, hi), 0);
    }
  }
}

// A value's glyph and its tuplet number are painted in the style's text colour, which in
// DarkRosewood is not the palette's text colour.
TEST(OptionsBarRhythmEditor, ValueGlyphsTakeTheStylesTextColour) {
  Editor e(theme::AppTheme::DarkRosewood);
  e.frame();
  e.frame();
  const theme::Color32 style = theme::style_text_color(), palette = theme::tokens().text;
  ASSERT_FALSE(style == palette);
  const auto vs = e.values();
  const auto it = std::find_if(vs.begin(), vs.end(), [](const TracedItem* v) {
    return v->selected && v->label.find("triplet") != std::string::npos;
  });
  ASSERT_NE(it, vs.end()) << "an enabled triplet";
  const ImVec2 lo((*it)->rect.min.x, (*it)->rect.min.y), hi((*it)->rect.max.x, (*it)->rect.max.y);
  EXPECT_GT(theme::testing::vertices_in(style, lo, hi), 0);
  EXPECT_EQ(theme::testing::vertices_in(palette, lo, hi), 0);
}

}  // namespace
}  // namespace client::ui::metric_ruler_rhythm_editor
