#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/item.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/tests/theme_harness.hpp"
#include "shared/src/ruler_audio/ruler_audio.hpp"

namespace client::ui::toolbar {
namespace {

using theme::rgb;
using theme::testing::Harness;
using shared::metric_ruler::MetricRulerConfig;
using shared::metric_ruler::PolyrhythmRatio;
using shared::metric_ruler::RulerSubdivision;

ImVec2 centre(const TracedItem* t) { return {t->rect.center().x, t->rect.center().y}; }
ImVec2 centre_of(const Rect& r) { return {r.center().x, r.center().y}; }

// Runs `body` in frames with the trace on and cleared before each frame.
struct Kit {
  Harness h;
  std::function<void()> body;
  explicit Kit(AppTheme theme = AppTheme::SonataGold) : h(theme) { set_trace(true); }
  ~Kit() { set_trace(false); }
  std::function<void()> wrapped() {
    return [this] {
      trace().clear();
      body();
    };
  }
  void frame() { h.frame(wrapped()); }
  const TracedItem* item(std::string_view label) { return traced(label); }
  // Clicks the traced item with this label (drawn on the last frame), then lets a frame pass so
  // that a popup opened by the click is laid out and can take the pointer.
  void click(std::string_view label) {
    const TracedItem* t = item(label);
    ASSERT_NE(t, nullptr) << label;
    h.click(centre(t), wrapped());
    frame();
  }
  void tap(ImGuiKey k) { h.tap(k, wrapped()); }
};

// Whether a vertex of the harness window's draw list has this colour.
bool painted(Color32 c) {
  ImGuiWindow* w = ImGui::FindWindowByName("harness");
  if (!w) return false;
  uint32_t want = theme::to_toolkit(c);
  for (const ImDrawVert& v : w->DrawList->VtxBuffer)
    if (v.col == want) return true;
  return false;
}

bool tooltip_shown() {
  for (const ImGuiWindow* w : GImGui->Windows)
    if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip)) return true;
  return false;
}

TEST(WidgetKitColours, RowPaletteMatchesTheOptionRowTable) {
  struct Case {
    AppTheme theme;
    Color32 surface, raised, rail, accent, edge, text, muted, border;
  };
  for (Case c : {Case{AppTheme::IvoryWhite, rgb(0xFF, 0xFF, 0xFF), rgb(0xEA, 0xEA, 0xED), rgb(0xE2, 0xE2, 0xE6),
                      rgb(0x56, 0x56, 0x5A), rgb(0x76, 0x76, 0x7C), rgb(0x12, 0x12, 0x14), rgb(0x58, 0x58, 0x5D),
                      rgb(0xD2, 0xD2, 0xD7)},
                 Case{AppTheme::SonataGold, rgb(0xFA, 0xF5, 0xED), rgb(0xEF, 0xE6, 0xD8), rgb(0xE5, 0xDA, 0xC8),
                      rgb(0x94, 0x55, 0x17), rgb(0xBA, 0x77, 0x28), rgb(0x1C, 0x15, 0x0D), rgb(0x63, 0x55, 0x46),
                      rgb(0xD8, 0xC8, 0xB0)},
                 Case{AppTheme::Nocturn, rgb(0xF8, 0xFB, 0xFF), rgb(0xE8, 0xF0, 0xF8), rgb(0xDE, 0xE8, 0xF2),
                      rgb(0x1C, 0x69, 0xC4), rgb(0x2D, 0x82, 0xE6), rgb(0x0E, 0x1A, 0x2A), rgb(0x4A, 0x5E, 0x76),
                      rgb(0xCC, 0xDA, 0xEA)}}) {
    RowPalette p = row_palette(c.theme);
    EXPECT_EQ(p.surface, c.surface) << theme::app_theme_name(c.theme);
    EXPECT_EQ(p.raised, c.raised) << theme::app_theme_name(c.theme);
    EXPECT_EQ(p.rail, c.rail) << theme::app_theme_name(c.theme);
    EXPECT_EQ(p.accent, c.accent) << theme::app_theme_name(c.theme);
    EXPECT_EQ(p.accent_edge, c.edge) << theme::app_theme_name(c.theme);
    EXPECT_EQ(p.on_accent, rgb(255, 255, 255)) << theme::app_theme_name(c.theme);
    EXPECT_EQ(p.text, c.text) << theme::app_theme_name(c.theme);
    EXPECT_EQ(p.muted, c.muted) << theme::app_theme_name(c.theme);
    EXPECT_EQ(p.border, c.border) << theme::app_theme_name(c.theme);
  }
}

TEST(WidgetKitColours, SpruceCorrectsTwoFillsOnly) {
  EXPECT_EQ(segment_colors(AppTheme::Spruce, true).fill, rgb(0x93, 0x56, 0x18));
  EXPECT_EQ(segment_colors(AppTheme::Spruce, false).fill, rgb(0xEA, 0xDB, 0xC0));
  EXPECT_EQ(segment_colors(AppTheme::SonataGold, true).fill, rgb(0x94, 0x55, 0x17));
  EXPECT_EQ(segment_colors(AppTheme::SonataGold, false).fill, rgb(0xFA, 0xF5, 0xED));
  // Outlines and other colours are never corrected.
  EXPECT_EQ(segment_colors(AppTheme::Spruce, true).outline, rgb(0xBA, 0x77, 0x28));
  EXPECT_EQ(spruce_correct(AppTheme::Spruce, rgb(1, 2, 3)), rgb(1, 2, 3));
  EXPECT_EQ(spruce_correct(AppTheme::Nocturn, rgb(0x94, 0x55, 0x17)), rgb(0x94, 0x55, 0x17));
  // Rosewood's own values.
  EXPECT_EQ(segment_colors(AppTheme::DarkRosewood, true), (ControlColors{rgb(0x4A, 0x3A, 0x20), rgb(0xDC, 0xBE, 0x8C),
                                                                         rgb(0xF5, 0xE1, 0xB4)}));
  EXPECT_EQ(check_segment_colors(AppTheme::DarkRosewood, false, true).fill, rgb(0x30, 0x29, 0x21));
  EXPECT_EQ(check_segment_colors(AppTheme::Spruce, false, true).fill, rgb(0xF0, 0xE3, 0xCB));
  EXPECT_EQ(check_segment_colors(AppTheme::Spruce, false, false).fill, rgb(0xEA, 0xDB, 0xC0));
  EXPECT_EQ(check_segment_colors(AppTheme::IvoryWhite, false, true).outline, rgb(0x56, 0x56, 0x5A));
  EXPECT_EQ(badge_colors(AppTheme::DarkRosewood, true, rgb(1, 2, 3)).outline, rgb(1, 2, 3));
  EXPECT_EQ(badge_colors(AppTheme::SonataGold, true, rgb(1, 2, 3)).outline, rgb(0xBA, 0x77, 0x28));
}

TEST(WidgetKitColours, SegmentsArePaintedWithTheCorrectedFill) {
  for (AppTheme th : {AppTheme::Spruce, AppTheme::SonataGold}) {
    Kit k(th);
    k.body = [] {
      Row row;
      draw_segment(row, "On", true);
      draw_segment(row, "Off", false);
    };
    k.frame();
    EXPECT_TRUE(painted(segment_colors(th, true).fill)) << theme::app_theme_name(th);
    EXPECT_TRUE(painted(segment_colors(th, false).fill)) << theme::app_theme_name(th);
    Color32 uncorrected = th == AppTheme::Spruce ? rgb(0x94, 0x55, 0x17) : rgb(0x93, 0x56, 0x18);
    EXPECT_FALSE(painted(uncorrected)) << theme::app_theme_name(th);
  }
}

TEST(WidgetKitSliders, ValueTexts) {
  struct Case {
    float v;
    const char* pct;
  };
  for (Case c : {Case{254.0f / 255, "100%"}, Case{0.5f, "50%"}, Case{26.0f / 255, "10%"}, Case{1, "100%"},
                 Case{0.006f, "1%"}, Case{0, "0%"}})
    EXPECT_EQ(pct_text(c.v), c.pct) << c.v;
  EXPECT_EQ(sized_text(12), "12");
  EXPECT_EQ(sized_text(11.5f), "12");
  EXPECT_EQ(sized_text(4.4f), "4");
  EXPECT_FLOAT_EQ(slider_value_at(0.5f, 4, 24, 1), 14);
  EXPECT_FLOAT_EQ(slider_value_at(2, 4, 24, 1), 24);
  EXPECT_FLOAT_EQ(slider_value_at(-1, 4, 24, 1), 4);
  EXPECT_NEAR(slider_value_at(0.333f, 0, 1, 0.01f), 0.33f, 1e-6);
}

TEST(WidgetKitSliders, DraggingToTheEndsClampsAndReportsTheChange) {
  Kit k;
  float pct = 0.5f, size = 10;
  bool pct_changed = false, size_changed = false;
  k.body = [&] {
    Row row;
    pct_changed |= draw_slider_pct(row, "Opacity", pct, {26.0f / 255, 1});
    size_changed |= draw_slider_sized(row, "Size", size, {4, 24}, 76);
  };
  k.frame();
  const TracedItem* track = k.item("Opacity");
  ASSERT_NE(track, nullptr);
  EXPECT_FLOAT_EQ(track->rect.width(), 76);
  k.h.move({track->rect.center().x, track->rect.center().y});
  k.h.press(true);
  k.frame();
  k.h.move({track->rect.max.x + 200, track->rect.center().y});
  k.frame();
  k.h.press(false);
  k.frame();
  EXPECT_TRUE(pct_changed);
  EXPECT_FLOAT_EQ(pct, 1);
  EXPECT_FALSE(size_changed);
  EXPECT_FLOAT_EQ(size, 10);
  const TracedItem* sized = k.item("Size");
  k.h.move({sized->rect.min.x - 50, sized->rect.center().y});
  k.frame();
  k.h.move({sized->rect.min.x + 2, sized->rect.center().y});
  k.h.press(true);
  k.frame();
  k.h.press(false);
  k.frame();
  EXPECT_TRUE(size_changed);
  EXPECT_FLOAT_EQ(size, 4);
}

// A segment puts the theme's button margins (10 by 8) around its 11-point label, in a light theme
// and the dark one; so do the entries of an open list, each as wide as the widest entry.
TEST(WidgetKitSegments, TheThemesButtonMarginsGoAroundTheLabel) {
  for (AppTheme th : {AppTheme::SonataGold, AppTheme::DarkRosewood}) {
    SCOPED_TRACE(th == AppTheme::DarkRosewood ? "dark" : "light");
    Kit k(th);
    std::vector<Response> segs(3);
    const char* labels[] = {"< Crescendo", "Straight", "Fill"};
    k.body = [&] {
      Row row;
      for (int i = 0; i < 3; ++i) segs[i] = draw_segment(row, labels[i], i == 0);
      std::vector<OptionEntry<int>> entries = {{"Dotted", false, 1}, {"Dash and dot", false, 2}};
      (void)segment_dropdown<int>(row, "list_m", "Style", false, std::move(entries));
    };
    k.frame();
    EXPECT_EQ(button_margin(), (theme::Vec2{10, 8}));
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(labels[i]);
      const theme::Vec2 text = theme::measure_text(labels[i], 11);
      EXPECT_FLOAT_EQ(segs[i].rect.width(), std::max(30.0f, text.x + 20));
      EXPECT_FLOAT_EQ(segs[i].rect.height(), text.y + 16);
    }
    k.click("Style");
    const float widest = theme::measure_text("Dash and dot", 11).x + 20;
    for (const char* entry : {"Dotted", "Dash and dot"}) {
      SCOPED_TRACE(entry);
      const TracedItem* t = k.item(entry);
      ASSERT_NE(t, nullptr);
      EXPECT_FLOAT_EQ(t->rect.width(), widest);
      EXPECT_FLOAT_EQ(t->rect.height(), theme::measure_text(entry, 11).y + 16);
    }
  }
}

// A segment's frame grows by the style's hover expansion on every side while the pointer hovers
// it or holds it pressed; its place in the row and its colours stay as they are.
TEST(WidgetKitSegments, TheFrameGrowsWhileHoveredOrPressed) {
  Kit k;
  Response seg;
  k.body = [&] {
    Row row;
    seg = draw_segment(row, "Dashed", true);
  };
  const Color32 fill = segment_colors(AppTheme::SonataGold, true).fill;
  // The left and right extent of the segment's fill as painted.
  auto painted_span = [&] {
    ImGuiWindow* w = ImGui::FindWindowByName("harness");
    float lo = 1e9f, hi = -1e9f;
    for (const ImDrawVert& v : w->DrawList->VtxBuffer)
      if (v.col == theme::to_toolkit(fill)) {
        lo = std::min(lo, v.pos.x);
        hi = std::max(hi, v.pos.x);
      }
    return hi - lo;
  };
  k.h.move({-100, -100});
  k.frame();
  k.frame();
  const Rect at_rest = seg.rect;
  const float rest = painted_span();
  ASSERT_GT(rest, 0);
  struct Case {
    const char* name;
    bool press;
    float growth;
  };
  // Two points in all across: one on each side.
  for (const Case& c : {Case{"hovered", false, 2}, Case{"pressed", true, 2}}) {
    SCOPED_TRACE(c.name);
    k.h.move(centre_of(at_rest));
    k.h.press(c.press);
    k.frame();
    k.frame();
    EXPECT_EQ(seg.rect, at_rest) << "the segment keeps its place";
    EXPECT_NEAR(painted_span() - rest, c.growth, 0.01f);
    k.h.press(false);
    k.h.move({-100, -100});
    k.frame();
    k.frame();
    EXPECT_NEAR(painted_span(), rest, 0.01f) << "back to its size once the pointer leaves";
  }
}

TEST(WidgetKitSegments, SizesOfEmptyLabels) {
  Kit k;
  Response seg, check;
  k.body = [&] {
    Row row;
    seg = draw_segment(row, "", false);
    check = draw_check_segment(row, "", false);
  };
  k.frame();
  EXPECT_FLOAT_EQ(seg.rect.width(), 30);
  EXPECT_GE(seg.rect.height(), 19);
  EXPECT_FLOAT_EQ(check.rect.width(), 31);
  EXPECT_FLOAT_EQ(check.rect.height(), 20);
  // A label widens the check segment by its own width.
  k.body = [&] {
    Row row;
    check = draw_check_segment(row, "Snap", true);
  };
  k.frame();
  EXPECT_FLOAT_EQ(check.rect.width(), theme::measure_text("Snap", 11).x + 31);
}

// The separator is 2 points, a 6-point slot spanning the row's height, then 2 points; the rule
// alone stops after its slot.
TEST(WidgetKitSegments, TheSeparatorKeepsTwoPointsOnEachSideOfItsSlot) {
  Kit k;
  Response before, after;
  bool rule_only = false;
  k.body = [&] {
    Row row;
    row.spacing = 0;
    before = draw_segment(row, "A", false);
    if (rule_only)
      draw_rule(row);
    else
      draw_separator(row);
    after = draw_segment(row, "B", false);
  };
  k.frame();
  k.frame();  // the line's height as the last frame measured it
  const TracedItem* slot = k.item("separator");
  ASSERT_NE(slot, nullptr);
  EXPECT_FLOAT_EQ(slot->rect.width(), 6);
  EXPECT_FLOAT_EQ(slot->rect.min.x - before.rect.max.x, 2);
  EXPECT_FLOAT_EQ(after.rect.min.x - slot->rect.max.x, 2);
  EXPECT_FLOAT_EQ(slot->rect.height(), before.rect.height()) << "the slot spans the row's line";
  rule_only = true;
  k.frame();
  slot = k.item("separator");
  ASSERT_NE(slot, nullptr);
  EXPECT_FLOAT_EQ(slot->rect.min.x - before.rect.max.x, 2);
  EXPECT_FLOAT_EQ(after.rect.min.x, slot->rect.max.x);
}

TEST(WidgetKitSegments, SharedLabelsStayApart) {
  Kit k;
  int first = 0, second = 0;
  k.body = [&] {
    Row row;
    if (draw_segment(row, "+", false).clicked) ++first;
    if (draw_segment(row, "+", false).clicked) ++second;
  };
  k.frame();
  const TracedItem* last = k.item("+");
  k.h.click(centre(last), k.wrapped());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

// The open popup's floating window (named by the format and the window's popup id), or an empty
// rectangle.
Rect open_floating(const char* format) {
  if (!theme::open_popup()) return {};
  char name[48];
  std::snprintf(name, sizeof name, format, *theme::open_popup());
  ImGuiWindow* w = ImGui::FindWindowByName(name);
  return w ? Rect{{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}} : Rect{};
}

// Whether the last frame drew the theme's popup frame around `card`: edged in the border colour
// at its top and bottom (a straight edge has its points where the corners end), with the shadow
// below it.
void expect_popup_frame(Rect card, AppTheme th) {
  const Color32 border = theme::tokens_for(th).border;
  EXPECT_GT(theme::testing::vertices_in(border, {card.min.x, card.min.y - 1.5f}, {card.max.x, card.min.y + 1.5f}), 0);
  EXPECT_GT(theme::testing::vertices_in(border, {card.min.x, card.max.y - 1.5f}, {card.max.x, card.max.y + 1.5f}), 0);
  int shadow = 0;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
      if (v.pos.y > card.max.y + 2 && v.pos.x > card.min.x && v.pos.x < card.max.x && (v.col >> IM_COL32_A_SHIFT) > 0 &&
          (v.col & 0x00FFFFFFu) == 0)
        ++shadow;
  EXPECT_GT(shadow, 0) << "no shadow below the card";
}

// Two lists side by side.
struct TwoLists {
  Kit k;
  std::optional<int> chosen;
  bool a_open = false, b_open = false;
  bool all_unselected = false;
  TwoLists() {
    k.body = [this] {
      Row row;
      std::vector<OptionEntry<int>> a = {{"One", !all_unselected, 1}, {"Two", false, 2}};
      if (auto v = segment_dropdown_tip<int>(row, "list_a", "A", false, std::string("Pick A"), std::move(a)))
        chosen = v;
      std::vector<OptionEntry<int>> b = {{"Three", false, 3}};
      if (auto v = segment_dropdown<int>(row, "list_b", "B", true, std::move(b))) chosen = v;
      a_open = dropdown_open("list_a");
      b_open = dropdown_open("list_b");
    };
    k.frame();
  }
};

TEST(WidgetKitDropdown, OpensClosesAndKeepsOnePopup) {
  TwoLists t;
  t.k.click("A");
  EXPECT_TRUE(t.a_open);
  EXPECT_FALSE(t.b_open);
  ASSERT_NE(t.k.item("Two"), nullptr);  // the list is drawn
  t.k.click("A");
  EXPECT_FALSE(t.a_open);
  EXPECT_FALSE(t.chosen.has_value());
  t.k.click("A");
  t.k.click("B");
  EXPECT_FALSE(t.a_open);
  EXPECT_TRUE(t.b_open);
  t.k.tap(ImGuiKey_Escape);
  EXPECT_FALSE(t.b_open);
  // A click elsewhere closes the list too.
  t.k.click("A");
  t.k.h.click({900, 700}, t.k.wrapped());
  EXPECT_FALSE(t.a_open);
  EXPECT_FALSE(t.chosen.has_value());
}

TEST(WidgetKitDropdown, AnEntryClickChoosesAndCloses) {
  TwoLists t;
  t.k.click("A");
  const TracedItem* one = t.k.item("One");
  const TracedItem* two = t.k.item("Two");
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(one->selected);
  EXPECT_FALSE(two->selected);
  // Entries are stretched to one width, at least the segment's.
  EXPECT_FLOAT_EQ(one->rect.width(), two->rect.width());
  EXPECT_GE(one->rect.width(), t.k.item("A")->rect.width());
  EXPECT_GT(two->rect.min.y, t.k.item("A")->rect.max.y - 1);
  t.k.click("Two");
  EXPECT_EQ(t.chosen, 2);
  EXPECT_FALSE(t.a_open);
}

// The open list is drawn in the theme's popup frame, as the toolkit's own lists are.
TEST(WidgetKitDropdown, TheListIsDrawnInTheThemesPopupFrame) {
  TwoLists t;
  Rect list;
  const auto body = t.k.body;
  t.k.body = [&] {
    body();
    list = open_floating("##segment_list_%08x");
  };
  t.k.click("A");
  t.k.frame();
  ASSERT_TRUE(t.a_open);
  ASSERT_GT(list.height(), 0);
  expect_popup_frame(list, AppTheme::SonataGold);
}

TEST(WidgetKitDropdown, AListWithNothingSelectedStillOpens) {
  TwoLists t;
  t.all_unselected = true;
  t.k.click("A");
  ASSERT_TRUE(t.a_open);
  for (const char* l : {"One", "Two"}) {
    const TracedItem* e = t.k.item(l);
    ASSERT_NE(e, nullptr) << l;
    EXPECT_FALSE(e->selected);
    EXPECT_EQ(e->fill, segment_colors(AppTheme::SonataGold, false).fill);
  }
}

TEST(WidgetKitDropdown, TooltipHiddenWhileTheListIsOpen) {
  TwoLists t;
  ImVec2 at = centre(t.k.item("A"));
  t.k.h.move(at);
  for (int i = 0; i < 30; ++i) t.k.h.frame(t.k.wrapped(), 0.05f);
  EXPECT_TRUE(tooltip_shown());
  t.k.h.click(at, t.k.wrapped());
  ASSERT_TRUE(t.a_open);
  for (int i = 0; i < 30; ++i) t.k.h.frame(t.k.wrapped(), 0.05f);
  EXPECT_FALSE(tooltip_shown());
}

// The in-line chooser over one colour, drawn once; `changed` gathers what it reported.
struct InlineChooser {
  Kit k;
  Rgba8 colour;
  bool changed = false;
  explicit InlineChooser(Rgba8 start) : colour(start) {
    k.body = [this] {
      Row row;
      changed |= draw_color_choice_rgba(row, ink_palette(), colour);
    };
    k.frame();
  }
};

TEST(WidgetKitColourChoice, PresetsKeepTheAlpha) {
  InlineChooser chooser({0x1C, 0x42, 0x96, 128});
  Kit& k = chooser.k;
  Rgba8& colour = chooser.colour;
  const bool& changed = chooser.changed;
  EXPECT_TRUE(k.item("swatch1c4296")->selected);
  EXPECT_FALSE(k.item("swatchc42828")->selected);
  k.click("swatchc42828");
  EXPECT_TRUE(changed);
  EXPECT_EQ(colour, (Rgba8{0xC4, 0x28, 0x28, 128}));
  // One channel off: no preset is chosen.
  colour = {0xC4, 0x28, 0x29, 255};
  k.frame();
  for (const auto& e : ink_palette()) {
    char name[16];
    std::snprintf(name, sizeof name, "swatch%02x%02x%02x", e.color.r, e.color.g, e.color.b);
    EXPECT_FALSE(k.item(name)->selected) << e.name;
  }
}

// Why every row holds its colour as bytes: a colour held as a premultiplied drawing colour and
// converted to bytes for the chooser each frame comes back one step off at half opacity, so the
// preset it was is not shown chosen, and a preset clicked is not the colour stored.
TEST(WidgetKitColourChoice, ARowHoldingADrawingColourWouldLoseItsPreset) {
  Kit k;
  Color32 drawing = drawing_from_bytes({0x1C, 0x42, 0x96, 128});
  k.body = [&] {
    Row row;
    Rgba8 bytes = bytes_from_drawing(drawing);
    if (draw_color_choice_rgba(row, ink_palette(), bytes)) drawing = drawing_from_bytes(bytes);
  };
  k.frame();
  EXPECT_FALSE(k.item("swatch1c4296")->selected) << "Ink blue at alpha 128 reads back as another blue";
  k.click("swatchc42828");
  k.frame();
  EXPECT_NE(bytes_from_drawing(drawing), (Rgba8{0xC4, 0x28, 0x28, 128}));
  EXPECT_FALSE(k.item("swatchc42828")->selected) << "the Red just clicked is not shown chosen";
}

TEST(WidgetKitColourChoice, ConversionsThroughLinearLight) {
  // Alpha 0: no division.
  EXPECT_EQ(bytes_from_drawing({10, 20, 30, 0}), (Rgba8{10, 20, 30, 0}));
  EXPECT_EQ(bytes_from_drawing(theme::rgb(0x1C, 0x42, 0x96)), (Rgba8{0x1C, 0x42, 0x96, 255}));
  // Against the transfer function written out in doubles.
  auto lin = [](double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); };
  auto enc = [](double l) { return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055; };
  for (int v : {0, 1, 40, 99, 128, 200, 255}) {
    Color32 pre{uint8_t(v / 2), uint8_t(v / 3), uint8_t(v / 4), 128};
    Rgba8 got = bytes_from_drawing(pre);
    auto want = [&](uint8_t c) {
      return int(std::lround(std::clamp(enc(lin(c / 255.0) / (128 / 255.0)), 0.0, 1.0) * 255));
    };
    EXPECT_NEAR(got.r, want(pre.r), 1) << v;
    EXPECT_NEAR(got.g, want(pre.g), 1) << v;
    EXPECT_NEAR(got.b, want(pre.b), 1) << v;
    EXPECT_EQ(got.a, 128);
  }
  // Bytes to a drawing colour and back land where they started (within rounding).
  Rgba8 start{0xC4, 0x28, 0x28, 128};
  Rgba8 back = bytes_from_drawing(drawing_from_bytes(start));
  EXPECT_NEAR(back.r, start.r, 1);
  EXPECT_NEAR(back.g, start.g, 2);
  EXPECT_EQ(back.a, 128);
  EXPECT_EQ(swatch_outline(AppTheme::Nocturn, true), (theme::Stroke{2, rgb(0x1C, 0x69, 0xC4)}));
  EXPECT_EQ(swatch_outline(AppTheme::IvoryWhite, false), (theme::Stroke{1, rgb(0xD2, 0xD2, 0xD7)}));
}

// Why every row holds its colour as unmultiplied bytes and calls the byte chooser: a colour kept
// as an 8-bit premultiplied drawing colour does not come back to its bytes below alpha 200. Held
// that way, "Ink blue" at alpha 128 would show no preset chosen, and a click on "Red" would store
// another red; the byte rows keep both exactly (PresetsKeepTheAlpha above).
TEST(WidgetKitColourChoice, APremultipliedRowWouldLoseThePresetItShows) {
  struct Case {
    Rgba8 bytes;
    Rgba8 through_a_drawing_colour;
  };
  const Case cases[] = {
      {{0x1C, 0x42, 0x96, 128}, {0x1D, 0x42, 0x96, 128}},
      {{0xC4, 0x28, 0x28, 128}, {0xC5, 0x29, 0x29, 128}},
      {{0xC4, 0x28, 0x28, 50}, {0xC3, 0x27, 0x27, 50}},
  };
  for (const Case& c : cases) {
    const Rgba8 back = bytes_from_drawing(drawing_from_bytes(c.bytes));
    EXPECT_EQ(back, c.through_a_drawing_colour);
    EXPECT_FALSE(preset_matches(c.bytes, back)) << "the preset the colour was picked from is not shown chosen";
  }
  // Opaque colours come back whole.
  for (const auto& e : ink_palette()) EXPECT_EQ(bytes_from_drawing(drawing_from_bytes(e.color)), e.color) << e.name;
}

TEST(WidgetKitColourChoice, PopupOpensChoosesAndCloses) {
  Kit k;
  Rgba8 colour{10, 20, 30, 200};
  bool changed = false, open = false;
  k.body = [&] {
    Row row;
    changed = draw_color_choice_popup(row, "metric_ruler", colour) || changed;
    open = theme::open_popup().has_value();
  };
  k.frame();
  k.click("swatch0a141e");
  ASSERT_TRUE(open);
  k.click("swatch0a141e");
  EXPECT_FALSE(open);
  EXPECT_FALSE(changed);
  k.click("swatch0a141e");
  ASSERT_TRUE(open);
  k.click("swatch1b8a3a");  // Green, inside the popup
  EXPECT_TRUE(changed);
  EXPECT_EQ(colour, (Rgba8{0x1B, 0x8A, 0x3A, 200}));
  EXPECT_FALSE(open);
}

// The colour popup of one chooser opened with a click on its swatch, in DarkRosewood.
struct OpenColourPopup {
  Kit k{AppTheme::DarkRosewood};
  Rgba8 colour{200, 40, 40, 255};
  Rect popup;
  OpenColourPopup() {
    k.body = [this] {
      Row row;
      (void)draw_color_choice_popup(row, "k", colour);
      popup = open_floating("##colour_choice_%08x");
    };
    k.frame();
    k.click("swatchc82828");
    k.frame();
  }
};

// The popup's picker takes the theme's colour-picker style: in DarkRosewood, whose windows draw no
// frame edges, its saturation square and bars are edged in the border colour.
TEST(WidgetKitColourChoice, ThePopupsPickerTakesThePickerStyle) {
  OpenColourPopup o;
  const Rect popup = o.popup;
  ASSERT_GT(popup.width(), 200);
  // Below the presets and the header line, away from the window's own edge.
  const int edged = theme::testing::vertices_in(theme::tokens_for(AppTheme::DarkRosewood).border,
                                                {popup.min.x + 8, popup.min.y + 90},
                                                {popup.max.x - 8, popup.max.y - 8});
  EXPECT_GT(edged, 0);
}

// The popup's card is the theme's popup frame, as the free colour button's.
TEST(WidgetKitColourChoice, ThePopupIsDrawnInTheThemesPopupFrame) {
  OpenColourPopup o;
  ASSERT_GT(o.popup.width(), 200);
  expect_popup_frame(o.popup, AppTheme::DarkRosewood);
}

TEST(WidgetKitColourChoice, DraggingThePickerKeepsThePopupOpen) {
  Kit k;
  Rgba8 colour{200, 40, 40, 255};
  int changes = 0;
  bool open = false;
  Rect popup;
  k.body = [&] {
    Row row;
    if (draw_color_choice_popup(row, "k", colour)) ++changes;
    open = theme::open_popup().has_value();
    if (open) {
      char name[48];
      std::snprintf(name, sizeof name, "##colour_choice_%08x", *theme::open_popup());
      if (ImGuiWindow* w = ImGui::FindWindowByName(name)) popup = {{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}};
    }
  };
  k.frame();
  k.click("swatchc82828");
  k.frame();
  ASSERT_TRUE(open);
  // The saturation-value square sits below the presets and the header line, above the inputs.
  ImVec2 start{popup.min.x + 40, popup.min.y + 120};
  k.h.move(start);
  k.h.press(true);
  k.frame();
  int after_press = changes;
  for (int i = 1; i <= 4; ++i) {
    k.h.move({start.x + 10 * i, start.y - 5 * i});
    k.frame();
  }
  k.h.press(false);
  k.frame();
  EXPECT_GE(changes, after_press + 4) << popup.min.x << "," << popup.min.y << " " << popup.max.x << "," << popup.max.y;
  EXPECT_TRUE(open);
}

// Halving the opacity in the free colour button's picker keeps the colour's red, green and blue:
// what the button takes out of the drawing colour for the picker and what it puts back are the
// same conversion as the choosers' own, through linear light.
TEST(WidgetKitColourChoice, TheFreeColourButtonChangesOnlyWhatThePickerMoved) {
  InlineChooser chooser({0x1C, 0x42, 0x96, 255});
  Kit& k = chooser.k;
  const Rgba8& colour = chooser.colour;
  const bool& changed = chooser.changed;
  k.click("any_colour");
  ImGuiWindow* popup = ImGui::FindWindowByName("##colour_popup");
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->Active);
  // The picker's opacity bar, found by its id under the pointer.
  const ImGuiID bar = ImHashStr("alpha", 0, ImHashStr("##colour_picker", 0, ImHashStr("##picker", 0, popup->ID)));
  std::optional<ImVec2> on_bar;
  float top = 0, bottom = 0;
  for (float y = popup->Pos.y + 4; y < popup->Pos.y + popup->Size.y && !on_bar; y += 6)
    for (float x = popup->Pos.x + popup->Size.x - 4; x > popup->Pos.x && !on_bar; x -= 3) {
      k.h.move({x, y});
      k.frame();
      if (GImGui->HoveredId == bar) on_bar = ImVec2{x, y};
    }
  ASSERT_TRUE(on_bar.has_value());
  for (top = on_bar->y; top > popup->Pos.y; top -= 1) {
    k.h.move({on_bar->x, top - 1});
    k.frame();
    if (GImGui->HoveredId != bar) break;
  }
  for (bottom = on_bar->y; bottom < popup->Pos.y + popup->Size.y; bottom += 1) {
    k.h.move({on_bar->x, bottom + 1});
    k.frame();
    if (GImGui->HoveredId != bar) break;
  }
  ASSERT_FALSE(changed);
  k.h.click({on_bar->x, (top + bottom) / 2}, k.wrapped());
  ASSERT_TRUE(changed);
  EXPECT_NEAR(colour.a, 128, 8);
  // Within the one step an 8-bit premultiplied colour can hold at this alpha.
  EXPECT_NEAR(colour.r, 0x1C, 1);
  EXPECT_NEAR(colour.g, 0x42, 1);
  EXPECT_NEAR(colour.b, 0x96, 1);
}

TEST(WidgetKitChoosers, ArticulationsSelectExactly) {
  struct Case {
    const char* current;
    const char* selected;  // nullptr: none
  };
  for (Case c : {Case{"", "None"}, Case{"H", "H"}, Case{"S", "S"}, Case{"h", nullptr}, Case{"HP", nullptr}}) {
    Kit k;
    k.body = [&] {
      Row row;
      draw_articulations(row, c.current);
    };
    k.frame();
    for (const char* l : {"None", "H", "P", "S"}) {
      bool want = c.selected && std::string_view(l) == c.selected;
      EXPECT_EQ(k.item(l)->selected, want) << c.current << " " << l;
    }
  }
  Kit k;
  std::optional<std::string_view> hit;
  k.body = [&] {
    Row row;
    if (auto v = draw_articulations(row, "H")) hit = v;
  };
  k.frame();
  k.click("None");
  EXPECT_EQ(hit, std::optional<std::string_view>(""));
  k.click("P");
  EXPECT_EQ(hit, std::optional<std::string_view>("P"));
}

// The articulations' frame keeps 4 points beside the segments and 2 above and below them, in a
// row whose lines are spaced as the options bar spaces them.
TEST(WidgetKitChoosers, TheArticulationsFrameHugsItsSegments) {
  Kit k;
  ImVec2 min, max;
  k.body = [&] {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 4));
    Row row;
    draw_articulations(row, "");
    min = ImGui::GetItemRectMin();
    max = ImGui::GetItemRectMax();
    ImGui::PopStyleVar();
  };
  k.frame();
  const Rect first = k.item("None")->rect, last = k.item("S")->rect;
  EXPECT_FLOAT_EQ(first.min.x - min.x, 4);
  EXPECT_FLOAT_EQ(max.x - last.max.x, 4);
  EXPECT_FLOAT_EQ(first.min.y - min.y, 2);
  EXPECT_FLOAT_EQ(max.y - last.max.y, 2);
  EXPECT_FLOAT_EQ(k.item("H")->rect.min.x - first.max.x, 3);
}

TEST(WidgetKitChoosers, BarreKeepsTheOtherHalf) {
  Kit k;
  std::string fraction = "1/2", prefix = "";
  std::optional<BarreChoice> hit;
  k.body = [&] {
    Row row;
    if (auto v = draw_barre_options(row, fraction, prefix)) hit = v;
  };
  k.frame();
  for (const char* l : {"Full", "\u00bd", "\u2153", "\u2154", "C", "B"}) EXPECT_FALSE(k.item(l)->selected) << l;
  k.click("C");
  EXPECT_EQ(hit, (BarreChoice{"1/2", "C"}));
  fraction = "";
  prefix = "B";
  k.frame();
  EXPECT_TRUE(k.item("Full")->selected);
  EXPECT_TRUE(k.item("B")->selected);
  EXPECT_EQ(k.item("Full")->fill, barre_chip_colors(AppTheme::SonataGold, true).fill);
  k.click("\u2153");
  EXPECT_EQ(hit, (BarreChoice{"\u2153", "B"}));
  EXPECT_EQ(barre_chip_colors(AppTheme::DarkRosewood, false),
            (ControlColors{rgb(0x14, 0x11, 0x10), rgb(0x5A, 0x4A, 0x38), rgb(0x96, 0x8E, 0x84)}));
}

TEST(WidgetKitChoosers, VoiceSwatches) {
  for (uint8_t current : {uint8_t(0), uint8_t(4)}) {
    Kit k(AppTheme::Nocturn);
    std::optional<uint8_t> hit;
    k.body = [&] {
      Row row;
      if (auto v = draw_voice_swatches(row, current)) hit = v;
    };
    k.frame();
    for (const char* l : {"Melody", "Bass", "Inner"}) {
      EXPECT_FALSE(k.item(l)->selected) << l;
      EXPECT_EQ(k.item(l)->fill, rgb(0xF8, 0xFB, 0xFF)) << l;
    }
    k.click("Bass");
    EXPECT_EQ(hit, 2);
  }
  Kit k(AppTheme::DarkRosewood);
  k.body = [&] {
    Row row;
    draw_voice_swatches(row, 3);
  };
  k.frame();
  EXPECT_EQ(k.item("Inner")->fill, rgb(0xFF, 0xD9, 0x3D));
  EXPECT_EQ(k.item("Melody")->fill, rgb(0x21, 0x1C, 0x17));
}

TEST(WidgetKitRuler, TempoSteps) {
  using shared::ruler_audio::clamp_bpm;
  EXPECT_EQ(clamp_bpm(0), 40);
  EXPECT_EQ(clamp_bpm(999), 240);
}

TEST(WidgetKitRuler, Labels) {
  EXPECT_EQ(subdivision_segment_label(RulerSubdivision::Eighth), "1/8 \u23f7");
  EXPECT_EQ(subdivision_long(RulerSubdivision::Compound), "Compound 6/8");
  EXPECT_EQ(poly_segment_label(false, PolyrhythmRatio{3, 2}), "Poly 3:2 \u23f7");
  EXPECT_EQ(poly_segment_label(false, std::nullopt), "Poly off \u23f7");
  EXPECT_EQ(poly_segment_label(true, PolyrhythmRatio{3, 2}), "Custom \u23f7");
  EXPECT_EQ(badge_segment_label(std::string("\u2669 = \u2669.")), "\u2669=\u2669. \u23f7");
  EXPECT_EQ(badge_segment_label(std::nullopt), "Badge \u23f7");
  EXPECT_EQ(rail_mix_look(0).label, "T+B");
  EXPECT_EQ(rail_mix_look(2).tooltip, "Bottom rail only. Click to hear both rails");
}

struct RulerRow {
  Kit k;
  MetricRulerConfig config;
  bool custom = false;
  Rgba8 colour{0x3A, 0x3A, 0x3C, 255};
  float size = 12;
  bool changed = false;
  RulerRow() {
    k.body = [this] {
      Row row;
      changed = draw_metric_ruler_options(row, config, custom, colour, size) || changed;
    };
    k.frame();
  }
};

TEST(WidgetKitRuler, BeatsStayInOneToTwelve) {
  RulerRow r;
  r.config.num_beats = 1;
  r.k.frame();
  r.k.click("\u2212");
  EXPECT_EQ(r.config.num_beats, 1);
  EXPECT_FALSE(r.changed);
  r.k.click("+");
  EXPECT_EQ(r.config.num_beats, 2);
  EXPECT_TRUE(r.changed);
  r.changed = false;
  r.config.num_beats = 12;
  r.k.click("+");
  EXPECT_EQ(r.config.num_beats, 12);
  EXPECT_FALSE(r.changed);
}

TEST(WidgetKitRuler, PolyrhythmAndCustomExcludeEachOther) {
  RulerRow r;
  r.config.polyrhythm = PolyrhythmRatio{3, 2};
  r.k.frame();
  r.k.click("Poly 3:2 \u23f7");
  EXPECT_TRUE(r.k.item("3:2")->selected);
  EXPECT_FALSE(r.k.item("Off")->selected);
  r.k.click("Custom");
  EXPECT_TRUE(r.custom);
  EXPECT_FALSE(r.config.polyrhythm.has_value());
  EXPECT_TRUE(r.changed);
  ASSERT_NE(r.k.item("Custom \u23f7"), nullptr);
  r.k.click("Custom \u23f7");
  EXPECT_TRUE(r.k.item("Custom")->selected);
  EXPECT_FALSE(r.k.item("3:2")->selected);
  r.k.click("3:2");
  EXPECT_FALSE(r.custom);
  EXPECT_EQ(r.config.polyrhythm, (PolyrhythmRatio{3, 2}));
}

TEST(WidgetKitRuler, BadgeWithoutSpacesSelectsNoEntry) {
  RulerRow r;
  r.config.modulation_badge = "\u2669=\u2669.";
  r.k.frame();
  r.k.click("\u2669=\u2669. \u23f7");
  EXPECT_FALSE(r.k.item("None")->selected);
  EXPECT_FALSE(r.k.item("\u2669 = \u2669.")->selected);
  r.k.click("\u2669 = \u2669.");
  EXPECT_EQ(r.config.modulation_badge, std::optional<std::string>("\u2669 = \u2669."));
  r.k.click("\u2669=\u2669. \u23f7");
  r.k.click("None");
  EXPECT_FALSE(r.config.modulation_badge.has_value());
}

TEST(WidgetKitRuler, SubdivisionAndToggles) {
  RulerRow r;
  r.k.click("1/8 \u23f7");
  EXPECT_TRUE(r.k.item("1/8  Eighth")->selected);
  r.k.click("6  Sextuplet");
  EXPECT_EQ(r.config.subdivision, RulerSubdivision::Sextuplet);
  r.changed = false;
  r.k.click("1 & 2 &");
  EXPECT_TRUE(r.config.show_labels);
  r.k.click("Hemiola");
  EXPECT_TRUE(r.config.hemiola);
  EXPECT_TRUE(r.changed);
}

TEST(WidgetKitRuler, AudioRow) {
  Kit k;
  uint16_t tempo = 238;
  uint8_t mix = 2;
  bool show_mix = true, playing = false;
  RulerAudioResult last;
  k.body = [&] {
    Row row;
    RulerAudioResult r = draw_metric_ruler_audio_options(row, playing, show_mix, tempo, mix);
    last.play_clicked |= r.play_clicked;
    last.changed |= r.changed;
  };
  k.frame();
  k.click("+");
  EXPECT_EQ(tempo, 240);
  EXPECT_TRUE(last.changed);
  last = {};
  k.click("+");
  EXPECT_EQ(tempo, 240);
  EXPECT_FALSE(last.changed);
  tempo = 42;
  k.click("\u2212");
  EXPECT_EQ(tempo, 40);
  EXPECT_TRUE(last.changed);
  last = {};
  k.click("\u2212");
  EXPECT_EQ(tempo, 40) << "not below 40";
  EXPECT_FALSE(last.changed);
  k.click("B");
  EXPECT_EQ(mix, 0);
  EXPECT_TRUE(last.changed);
  k.frame();
  EXPECT_NE(k.item("T+B"), nullptr);
  k.click("\u25b6");
  EXPECT_TRUE(last.play_clicked);
  playing = true;
  k.frame();
  EXPECT_TRUE(k.item("\u25a0")->selected);
  show_mix = false;
  k.frame();
  EXPECT_EQ(k.item("T+B"), nullptr);
  EXPECT_EQ(mix, 0);
}

}  // namespace
}  // namespace client::ui::toolbar
