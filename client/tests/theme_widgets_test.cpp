#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <utility>
#include <vector>

#include <string>

#include <functional>
#include <memory>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/theme/controls.hpp"
#include "client/src/theme/text_edit_widget.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/color_picker.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/theme/frames.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/item.hpp"
#include "client/src/theme/style.hpp"
#include "platform/src/shell/gui_memory.hpp"
#include "client/tests/blend_count.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::theme {
namespace {

using testing::Harness;

// Where the pointer acts: the press's start while a button is held (also once the pointer has
// moved on), the hover position once every button is up, nothing with no pointer in the window;
// and whether any button was pressed in the frame.
TEST(ThemeInput, TheInteractionPositionIsThePressStartWhileHeldElseTheHover) {
  Harness h;
  ImGuiIO& io = ImGui::GetIO();
  std::optional<Vec2> at;
  bool clicked = false;
  const auto body = [&] {
    at = interaction_position();
    clicked = any_button_clicked();
  };
  struct Step {
    const char* what;
    ImVec2 pointer;
    int button;  // held in this frame; -1: none
    std::optional<Vec2> at;
    bool clicked;
  };
  const float gone = -FLT_MAX;
  const Step steps[] = {
      {"hovering", {40, 50}, -1, Vec2{40, 50}, false},
      {"primary pressed", {100, 120}, 0, Vec2{100, 120}, true},
      {"held and moved", {300, 320}, 0, Vec2{100, 120}, false},
      {"released", {300, 320}, -1, Vec2{300, 320}, false},
      {"secondary pressed", {10, 20}, 1, Vec2{10, 20}, true},
      {"secondary held and moved", {600, 20}, 1, Vec2{10, 20}, false},
      {"no pointer", {gone, gone}, -1, std::nullopt, false},
  };
  for (const Step& s : steps) {
    h.move(s.pointer);
    for (int b = 0; b < 3; ++b) io.MouseDown[b] = b == s.button;
    h.frame(body);
    EXPECT_EQ(at, s.at) << s.what;
    EXPECT_EQ(clicked, s.clicked) << s.what;
  }
}

ImVec2 centre(Rect r) { return {r.center().x, r.center().y}; }

// How many vertices of the last frame within `r` carry the colour `c` as the painter writes it:
// its four bytes as they stand (a wash that adds light keeps channels above its alpha).
int painted_in(Color32 c, Rect r) {
  const ImU32 want = IM_COL32(c.r, c.g, c.b, c.a);
  int n = 0;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
      if (v.col == want && v.pos.x >= r.min.x && v.pos.y >= r.min.y && v.pos.x < r.max.x && v.pos.y < r.max.y) ++n;
  return n;
}

// The window's list begins with the shadow's geometry exactly as painted alone (its vertices'
// colours and places); how many vertices that is.
int expect_list_begins_with(const ImGuiWindow& w, const ShadowShape& shadow) {
  ImDrawList alone(ImGui::GetDrawListSharedData());
  alone._ResetForNewFrame();
  alone.PushClipRectFullScreen();
  paint(&alone, shadow);
  EXPECT_GT(alone.VtxBuffer.Size, 0);
  EXPECT_GT(w.DrawList->VtxBuffer.Size, alone.VtxBuffer.Size);
  for (int i = 0; i < alone.VtxBuffer.Size && i < w.DrawList->VtxBuffer.Size; ++i) {
    EXPECT_EQ(w.DrawList->VtxBuffer[i].col, alone.VtxBuffer[i].col) << i;
    EXPECT_FLOAT_EQ(w.DrawList->VtxBuffer[i].pos.x, alone.VtxBuffer[i].pos.x) << i;
    EXPECT_FLOAT_EQ(w.DrawList->VtxBuffer[i].pos.y, alone.VtxBuffer[i].pos.y) << i;
  }
  return alone.VtxBuffer.Size;
}

// Draws `body` once, rests the pointer on the widget `r` (set by `body`) for longer than the
// tooltip delay, and gives back the tooltip window then shown, if any.
const ImGuiWindow* rest_for_tooltip(Harness& h, const theme::Response& r, const std::function<void()>& body) {
  h.frame(body);
  h.move(centre(r.rect));
  for (int i = 0; i < 40; ++i) h.frame(body);
  const ImGuiWindow* tip = nullptr;
  for (ImGuiWindow* w : GImGui->Windows)
    if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip)) tip = w;
  return tip;
}

TEST(ThemeStyle, ActiveThemeSlotAndVisuals) {
  Harness h(AppTheme::Nocturn);
  EXPECT_EQ(active_theme(h.context()), AppTheme::Nocturn);
  EXPECT_EQ(tokens(h.context()), tokens_for(AppTheme::Nocturn));
  const ImGuiStyle& s = h.context()->Style;
  EXPECT_EQ(s.FramePadding.x, 10);
  EXPECT_EQ(s.FramePadding.y, 8);
  EXPECT_EQ(s.WindowRounding, 12);
  // Nocturn's selection fill: surface moved 36/255 of the way to accent
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_Header]), to_toolkit(rgb(217, 230, 247)));
  apply_style(h.context(), AppTheme::DarkRosewood);
  EXPECT_EQ(h.context()->Style.WindowRounding, 6);
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(h.context()->Style.Colors[ImGuiCol_WindowBg]), to_toolkit(rgb(24, 21, 18)));
}

TEST(ThemeStyle, WindowsAreOutlinedWithTheBorderRoleInEveryTheme) {
  for (AppTheme th :
       {AppTheme::IvoryWhite, AppTheme::SonataGold, AppTheme::Spruce, AppTheme::Nocturn, AppTheme::DarkRosewood}) {
    Harness h(th);
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(h.context()->Style.Colors[ImGuiCol_Border]),
              to_toolkit(tokens_for(th).border))
        << app_theme_name(th);
    EXPECT_EQ(h.context()->Style.WindowBorderSize, 1);
  }
}

// Panels (pages filling the window, the menu bar) stand on the panel fill: rgb(32, 28, 24) in
// the dark theme, `background` in the light ones; child areas are not panels and stay
// transparent in every theme.
TEST(ThemeStyle, PanelsTakeThePanelFillAndChildAreasNone) {
  for (AppTheme th : {AppTheme::DarkRosewood, AppTheme::IvoryWhite, AppTheme::SonataGold, AppTheme::Spruce,
                      AppTheme::Nocturn}) {
    SCOPED_TRACE(theme_index(th));
    const Color32 want = th == AppTheme::DarkRosewood ? rgb(32, 28, 24) : tokens_for(th).background;
    EXPECT_EQ(panel_fill(th), want);
    Harness h(th);
    EXPECT_EQ(ImGui::GetColorU32(ImGuiCol_MenuBarBg), to_toolkit(want));
    EXPECT_EQ(ImGui::GetStyle().Colors[ImGuiCol_ChildBg].w, 0.0f);
  }
}

TEST(ThemeStyle, SlotIsSavedWithTheToolkitMemoryAndReadBack) {
  auto fresh = [](const char* ini) {
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx);
    ImGui::GetIO().IniFilename = nullptr;
    platform::shell::install_gui_memory(ctx);
    if (ini) ImGui::LoadIniSettingsFromMemory(ini);
    return ctx;
  };
  ImGuiContext* ctx = fresh(nullptr);
  EXPECT_EQ(active_theme(ctx), AppTheme::SonataGold);  // nothing stored
  unsigned char* px = nullptr;
  int w = 0, h = 0;
  use_lean_fonts(true);
  apply_style(ctx, AppTheme::Spruce);
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
  std::string saved = ImGui::SaveIniSettingsToMemory();
  EXPECT_NE(saved.find("theme=Spruce"), std::string::npos) << saved;
  platform::shell::forget_gui_memory(ctx);
  ImGui::DestroyContext(ctx);
  // The next run reads it back, older names included.
  std::string older = saved;
  older.replace(older.find("theme=Spruce"), 12, "theme=cyanotype");
  ctx = fresh(older.c_str());
  EXPECT_EQ(active_theme(ctx), AppTheme::Nocturn);
  platform::shell::forget_gui_memory(ctx);
  ImGui::DestroyContext(ctx);
  std::string bad = saved;
  bad.replace(bad.find("theme=Spruce"), 12, "theme=Mauve");
  ctx = fresh(bad.c_str());
  EXPECT_EQ(active_theme(ctx), AppTheme::SonataGold);  // unreadable: none
  platform::shell::forget_gui_memory(ctx);
  ImGui::DestroyContext(ctx);
}

TEST(ThemeControls, PrimaryFillStopsAndSizes) {
  auto [top, bottom] = theme::primary_fill_stops(AppTheme::SonataGold, 1);
  EXPECT_EQ(top, rgb(198, 131, 52));
  EXPECT_EQ(theme::primary_fill_stops(AppTheme::Nocturn, 0).second, rgb(28, 105, 196));
  Harness h;
  theme::Response large, small, empty;
  h.frame([&] {
    large = theme::primary_large("Save");
    small = theme::primary_small("Go");
    empty = theme::primary_sized("", {120, 0}, 16, 44, 24);
  });
  EXPECT_FLOAT_EQ(large.rect.height(), 44);
  EXPECT_FLOAT_EQ(small.rect.height(), 27);
  EXPECT_FLOAT_EQ(empty.rect.width(), 120);
  EXPECT_FLOAT_EQ(large.rect.width(), measure_text("Save", 16).x + 48);
}

// The buttons have no cursor of their own: hovered, a chip, a toggle chip, a compact secondary
// button and a primary button leave the pointer as the toolkit's arrow.
TEST(ThemeControls, HoveredButtonsKeepTheArrowCursor) {
  struct Case {
    const char* what;
    std::function<theme::Response()> button;
  } cases[] = {
      {"chip", [] { return theme::add(theme::chip("Chip", {tokens().accent, tokens().on_accent, tokens().border, 13})); }},
      {"toggle chip", [] { return theme::toggle_chip("Toggle", true); }},
      {"secondary", [] { return theme::secondary_compact("Cancel"); }},
      {"primary", [] { return theme::primary_large("Save"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    theme::Response r;
    h.frame([&] { r = c.button(); });
    h.move(centre(r.rect));
    h.frame([&] { r = c.button(); });
    ASSERT_TRUE(r.hovered);
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Arrow);
  }
}

// The serif font is the family "Serif" at the size asked, or the proportional family at that size
// where the fonts have no serif face.
TEST(ThemeControls, TheSerifFontIsAFamilyAtTheSizeAsked) {
  Harness h;
  h.frame([&] {
    const theme::FontId f = theme::serif_font(12.5f);
    EXPECT_FLOAT_EQ(f.size, 12.5f);
    const theme::FontSet* fonts = theme::current_fonts();
    EXPECT_EQ(f.family, fonts && fonts->serif ? Family::Serif : Family::Proportional);
    EXPECT_FLOAT_EQ(theme::serif_font(24).size, 24);
  });
}

// The primary fill's stops by theme: the rest colours at no hover, and the lit ones where the
// hover reaches the whole way (u = 0.6 t clamped to 1, so at t = 1 / 0.6).
TEST(ThemeControls, PrimaryFillStopsFollowTheirThemesTable) {
  struct Row {
    AppTheme theme;
    Color32 top_rest, top_lit, bottom_rest, bottom_lit;
  };
  for (const Row& r : {Row{AppTheme::DarkRosewood, rgb(232, 182, 101), rgb(255, 201, 120), rgb(180, 118, 58), rgb(210, 160, 92)},
                       Row{AppTheme::IvoryWhite, rgb(118, 118, 124), rgb(150, 150, 156), rgb(86, 86, 90), rgb(118, 118, 124)},
                       Row{AppTheme::SonataGold, rgb(186, 119, 40), rgb(206, 139, 60), rgb(148, 85, 23), rgb(186, 119, 40)},
                       Row{AppTheme::Spruce, rgb(186, 119, 40), rgb(206, 139, 60), rgb(148, 85, 23), rgb(186, 119, 40)},
                       Row{AppTheme::Nocturn, rgb(45, 130, 230), rgb(70, 150, 240), rgb(28, 105, 196), rgb(45, 130, 230)}}) {
    SCOPED_TRACE(static_cast<int>(r.theme));
    const auto rest = theme::primary_fill_stops(r.theme, 0);
    EXPECT_EQ(rest.first, r.top_rest);
    EXPECT_EQ(rest.second, r.bottom_rest);
    for (float t : {1 / 0.6f, 3.0f}) {
      const auto lit = theme::primary_fill_stops(r.theme, t);
      EXPECT_EQ(lit.first, r.top_lit) << t;
      EXPECT_EQ(lit.second, r.bottom_lit) << t;
    }
  }
}

// The text styles and the chip, as their tables give them, in every theme's palette.
TEST(ThemeControls, TextStylesAndTheChipTakeTheirTablesLooks) {
  for (AppTheme th : {AppTheme::DarkRosewood, AppTheme::IvoryWhite, AppTheme::SonataGold, AppTheme::Spruce,
                      AppTheme::Nocturn}) {
    SCOPED_TRACE(static_cast<int>(th));
    Harness h(th);
    h.frame([&] {
      const Tokens& tk = tokens_for(th);
      struct Style {
        const char* what;
        theme::StyledText got;
        float size;
        Color32 color;
        Family family;
        bool italic;
      };
      for (const Style& c : {Style{"hint", theme::hint("x"), 15, tk.text_muted, Family::Proportional, false},
                             Style{"library hint", theme::library_hint("x"), 12.5f, tk.text_muted, theme::serif_font(12.5f).family, true},
                             Style{"tooltip", theme::tooltip_text("x"), 12, tk.text_strong, theme::serif_font(12).family, false},
                             Style{"compact tooltip", theme::compact_tooltip_text("x"), 10.5f, tk.text_strong,
                                   theme::serif_font(10.5f).family, false}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got.text, "x");
        EXPECT_FLOAT_EQ(c.got.size, c.size);
        EXPECT_EQ(c.got.color, c.color);
        EXPECT_EQ(c.got.family, c.family);
        EXPECT_EQ(c.got.italic, c.italic);
        EXPECT_FALSE(c.got.strong);
      }
      const theme::ButtonSpec chip = theme::chip("Chip", {tk.accent, tk.on_accent, tk.border, 13});
      EXPECT_FLOAT_EQ(chip.rounding, 17);
      EXPECT_FLOAT_EQ(chip.outline_width, 1);
      EXPECT_EQ(chip.outline, tk.border);
      EXPECT_EQ(chip.fill, tk.accent);
      EXPECT_EQ(chip.label.color, tk.on_accent);
      EXPECT_FLOAT_EQ(chip.label.size, 13);
      EXPECT_FLOAT_EQ(chip.min_size.x, 0);
      EXPECT_FLOAT_EQ(chip.min_size.y, 34);
      EXPECT_FLOAT_EQ(chip.padding.x, 10);
      EXPECT_FLOAT_EQ(chip.padding.y, 8);
    });
  }
}

// A tooltip goes below its anchor, or above it, on the other side where its own leaves the window,
// and moved along to stay 4 points inside it; where neither side has room, the roomier one, clamped.
TEST(ThemeControls, TooltipsFlipAndStayInsideTheWindow) {
  const Vec2 display{800, 600};
  struct Case {
    const char* what;
    Rect anchor;
    Vec2 size;
    bool above;
    Vec2 at;
  };
  const Case cases[] = {
      {"room below", {{100, 100}, {130, 130}}, {200, 60}, false, {100, 130}},
      {"asked above, room above", {{100, 100}, {130, 130}}, {200, 60}, true, {100, 40}},
      {"asked above, none above", {{100, 20}, {130, 50}}, {200, 60}, true, {100, 50}},
      {"no room below: flips above", {{100, 560}, {130, 590}}, {200, 60}, false, {100, 500}},
      {"past the right edge: moved left", {{740, 4}, {770, 30}}, {120, 40}, false, {676, 30}},
      {"past the left edge", {{-20, 100}, {10, 130}}, {120, 40}, false, {4, 130}},
      {"room on neither side: the larger, clamped", {{100, 250}, {130, 270}}, {200, 500}, false, {100, 96}},
      {"taller than the window: its top inside", {{100, 100}, {130, 130}}, {200, 700}, false, {100, 4}},
  };
  for (const Case& c : cases) {
    const Vec2 at = theme::tooltip_position(c.anchor, c.size, display, c.above);
    EXPECT_FLOAT_EQ(at.x, c.at.x) << c.what;
    EXPECT_FLOAT_EQ(at.y, c.at.y) << c.what;
  }
}

// A section's eyebrow stands in a row of the toolkit's interaction height (18), 8 points in,
// its 11-point label centred in the row; what follows starts below the whole row.
TEST(ThemeControls, ASectionEyebrowIsCentredInARowOfTheInteractionHeight) {
  Harness h;
  theme::Response r;
  float next = 0;
  h.frame([&] {
    ImGui::SetCursorScreenPos({40, 40});
    r = theme::section_eyebrow("Score library");
    next = ImGui::GetCursorScreenPos().y;
  });
  EXPECT_FLOAT_EQ(r.rect.min.x, 48);
  EXPECT_FLOAT_EQ(r.rect.height(), 11);
  EXPECT_FLOAT_EQ(r.rect.min.y, 40 + (18 - 11) / 2.0f);
  EXPECT_FLOAT_EQ(next, 40 + 18 + ImGui::GetStyle().ItemSpacing.y);
}

// A disabled item's help answers the pointer resting on it in its own window, never through a
// window lying over it there.
TEST(ThemeControls, ADisabledItemsHelpShowsOnlyInTheWindowUnderThePointer) {
  for (const bool covered : {false, true}) {
    SCOPED_TRACE(covered ? "a window over the item" : "the item in the open");
    Harness h;
    theme::Response r;
    auto body = [&] {
      ImGui::SetNextWindowPos({100, 100});
      ImGui::Begin("island", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                          ImGuiWindowFlags_AlwaysAutoResize);
      r = theme::secondary_compact("Pencil");
      r.enabled = false;
      r.fancy_disabled_tooltip("Open a score first.");
      ImGui::End();
      if (covered) {
        ImGui::SetNextWindowPos({80, 80});
        ImGui::SetNextWindowSize({300, 200});
        ImGui::Begin("over", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::End();
      }
    };
    const ImGuiWindow* tip = rest_for_tooltip(h, r, body);
    EXPECT_EQ(tip != nullptr, !covered);
  }
}

// Hover help is framed in the base visuals (popup margin 6, the base item spacing) even where
// the window its widget sits in has pushed a padding and spacing of its own, as the board's
// islands do; the window's own style is back after it.
TEST(ThemeControls, HoverHelpIsFramedInTheBaseVisualsWhateverTheWindowPushed) {
  struct Case {
    const char* what;
    std::function<void(theme::Response&)> help;
    bool two_rows;  // a title row above a body row, one item spacing apart
  };
  const Case cases[] = {
      {"tooltip", [](theme::Response& r) { r.fancy_tooltip("Draw freehand on the score."); }, false},
      {"compact tooltip", [](theme::Response& r) { r.compact_tooltip("Pencil"); }, false},
      {"hover card", [](theme::Response& r) { r.fancy_hover_card("Pencil", "", "Draw freehand on the score."); }, true},
      {"card at the pointer", [](theme::Response&) { theme::fancy_tooltip_at_pointer("##at", "Pencil", "Draw."); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    const ImVec2 base_spacing = ImGui::GetStyle().ItemSpacing;
    ASSERT_NE(base_spacing.y, 2);
    theme::Response r;
    ImVec2 padding_after{};
    auto body = [&] {
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 4));
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
      ImGui::SetNextWindowPos({100, 100});
      ImGui::Begin("island", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
      r = theme::secondary_compact("Pencil");
      c.help(r);
      padding_after = ImGui::GetStyle().WindowPadding;
      ImGui::End();
      ImGui::PopStyleVar(2);
    };
    const ImGuiWindow* tip = rest_for_tooltip(h, r, body);
    ASSERT_NE(tip, nullptr);
    EXPECT_FLOAT_EQ(tip->WindowPadding.x, 6);
    EXPECT_FLOAT_EQ(tip->WindowPadding.y, 6);
    if (c.two_rows) {
      EXPECT_FLOAT_EQ(tip->ContentSize.y, 13 + base_spacing.y + 12);
    }
    EXPECT_FLOAT_EQ(padding_after.x, 4) << "the island's own padding is back after its hover help";
  }
}

// Buttons described by a chip style keep their fill while they are pressed: no tint is laid
// over it.
TEST(ThemeControls, APressedChipOrSkinnedButtonKeepsItsFill) {
  // Ivory White's tint is one the test can find among the vertices (it adds no light).
  const Tokens t = tokens_for(AppTheme::IvoryWhite);
  ASSERT_FALSE(adds_light(t.accent_wash));
  const theme::ChipStyle look{t.surface, t.text, t.border, 13};
  struct Case {
    const char* what;
    std::function<theme::Response()> button;
  };
  const Case cases[] = {
      {"chip", [&] { return theme::add(theme::chip("Pencil", look)); }},
      {"toggle chip", [] { return theme::toggle_chip("Append to end", true); }},
      {"secondary compact", [] { return theme::secondary_compact("Cancel"); }},
      {"skinned", [&] { return theme::add(theme::skinned("Continue", look)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h(AppTheme::IvoryWhite);
    theme::Response r;
    auto body = [&] {
      ImGui::SetCursorScreenPos({60, 60});
      r = c.button();
    };
    h.frame(body);
    h.move(centre(r.rect));
    h.press(true);
    h.frame(body);
    h.frame(body);
    ASSERT_TRUE(r.held);
    const ImVec2 lo{r.rect.min.x - 1, r.rect.min.y - 1}, hi{r.rect.max.x + 1, r.rect.max.y + 1};
    EXPECT_EQ(testing::vertices_in(t.accent_wash, lo, hi), 0);
    h.press(false);
    h.frame(body);
  }
}

// After the frame, a tooltip framed by the toolkit lies on its popup shadow (offset (0, 6), blur
// 18, black at 40 in the light themes and 90 in the dark one), painted first in its list so that
// the tooltip's own fill covers it; a window that paints its own frame gets none.
TEST(ThemeControls, ToolkitPopupsLieOnTheirShadow) {
  for (AppTheme th : {AppTheme::SonataGold, AppTheme::DarkRosewood}) {
    SCOPED_TRACE(theme_index(th));
    Harness h(th);
    h.before_render = [&] { toolkit_shadows(h.context()); };
    theme::Response r;
    auto body = [&] {
      ImGui::SetCursorScreenPos({200, 200});
      r = theme::secondary_compact("Pencil");
      r.fancy_tooltip("Draw freehand on the score.");
      ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
      ImGui::SetNextWindowPos({600, 200});
      ImGui::Begin("own_frame", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      ImGui::Text("its own");
      ImGui::End();
      ImGui::PopStyleColor();
    };
    const ImGuiWindow* tip = rest_for_tooltip(h, r, body);
    ASSERT_NE(tip, nullptr);
    // The shadow's geometry, exactly as painted alone, starts the tooltip's list.
    const ShadowShape shadow = popup_shadow(th, {{tip->Pos.x, tip->Pos.y}, {tip->Pos.x + tip->Size.x, tip->Pos.y + tip->Size.y}},
                                            tip->WindowRounding);
    EXPECT_EQ(shadow.offset.y, 6);
    EXPECT_EQ(shadow.blur, 18);
    EXPECT_EQ(shadow.color, rgba(0, 0, 0, th == AppTheme::DarkRosewood ? 90 : 40));
    const int shadow_vertices = expect_list_begins_with(*tip, shadow);
    // Then the tooltip's own fill, in the base popup fill.
    EXPECT_EQ(tip->DrawList->VtxBuffer[shadow_vertices].col, ImGui::GetColorU32(ImGuiCol_PopupBg));
    const ImGuiWindow* own = ImGui::FindWindowByName("own_frame");
    ASSERT_NE(own, nullptr);
    for (const ImDrawVert& v : own->DrawList->VtxBuffer) EXPECT_NE(v.col & ~IM_COL32_A_MASK, 0u) << "no black shadow";
  }
}

// A window in the toolkit's own frame (with its title bar) lies on the window shadow, painted first
// in its list: offset (0, 8), blur 20, black at 50 in the light themes; (10, 20), 15, 96 in the
// dark one. A window without a title bar gets none.
TEST(ThemeControls, TitledToolkitWindowsLieOnTheWindowShadow) {
  for (AppTheme th : {AppTheme::SonataGold, AppTheme::DarkRosewood}) {
    SCOPED_TRACE(theme_index(th));
    Harness h(th);
    h.before_render = [&] { toolkit_shadows(h.context()); };
    auto body = [&] {
      ImGui::SetNextWindowPos({300, 200});
      ImGui::Begin("Open Score?", nullptr,
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                       ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
      ImGui::TextUnformatted("Opening this score will leave the room.");
      ImGui::End();
      ImGui::SetNextWindowPos({300, 500});
      ImGui::Begin("untitled", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      ImGui::TextUnformatted("no title bar");
      ImGui::End();
    };
    h.move({5, 5});
    for (int i = 0; i < 3; ++i) h.frame(body);
    const ImGuiWindow* w = ImGui::FindWindowByName("Open Score?");
    ASSERT_NE(w, nullptr);
    const ShadowShape shadow =
        window_shadow(th, {{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}}, w->WindowRounding);
    const bool dark = th == AppTheme::DarkRosewood;
    EXPECT_EQ(shadow.offset, dark ? (Vec2{10, 20}) : (Vec2{0, 8}));
    EXPECT_EQ(shadow.blur, dark ? 15 : 20);
    EXPECT_EQ(shadow.spread, 0);
    EXPECT_EQ(shadow.color, rgba(0, 0, 0, dark ? 96 : 50));
    expect_list_begins_with(*w, shadow);
    const ImGuiWindow* bare = ImGui::FindWindowByName("untitled");
    ASSERT_NE(bare, nullptr);
    for (const ImDrawVert& v : bare->DrawList->VtxBuffer) EXPECT_NE(v.col & ~IM_COL32_A_MASK, 0u) << "no black shadow";
  }
}

// The library's hint is the one slanted text style: drawn as a label and as the hint of the
// library's search field, its glyphs lean right (the tops of the letters further right than
// the same letters upright, their feet where they stand), while an upright style drawn the same
// way does not lean.
TEST(ThemeControls, LibraryHintIsSlantedAsALabelAndAsAFieldsHint) {
  Harness h;
  // The glyph vertices of what `draw` drew in the last frame, in drawing order.
  const auto drawn = [&](const std::function<void()>& draw) {
    std::vector<ImVec2> out;
    std::string text;
    h.frame([&] {
      ImGui::SetCursorScreenPos({100, 100});
      draw();
    });
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        if (v.col == to_toolkit(tokens_for(AppTheme::SonataGold).text_muted)) out.push_back(v.pos);
    return out;
  };
  const char* text = "Search scores, bookmarks, setlists";
  struct Case {
    const char* what;
    std::function<void()> slanted, upright;
  };
  const Case cases[] = {
      {"label", [&] { theme::label(theme::library_hint(text)); },
       [&] {
         theme::StyledText t = theme::library_hint(text);
         t.italic = false;
         theme::label(t);
       }},
      {"field hint",
       [&] {
         std::string empty;
         theme::library_field_with_icon_bidi("##slant", empty, theme::library_hint(text), icon_lens, 300);
       },
       [&] {
         std::string empty;
         theme::StyledText t = theme::library_hint(text);
         t.italic = false;
         theme::library_field_with_icon_bidi("##slant", empty, t, icon_lens, 300);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ImVec2> slanted = drawn(c.slanted), upright = drawn(c.upright);
    ASSERT_GT(upright.size(), 40u) << "the hint's glyphs";
    ASSERT_EQ(slanted.size(), upright.size());
    float top = 1e9f, bottom = -1e9f;
    for (const ImVec2& v : upright) top = std::min(top, v.y), bottom = std::max(bottom, v.y);
    int leaning = 0;
    for (std::size_t i = 0; i < upright.size(); ++i) {
      EXPECT_FLOAT_EQ(slanted[i].y, upright[i].y);
      const float dx = slanted[i].x - upright[i].x;
      if (upright[i].y < top + 2) {
        EXPECT_GT(dx, 1.5f) << "the top of a letter leans right";
        ++leaning;
      }
      EXPECT_LE(std::abs(dx), (bottom - top) * 0.3f) << "a slant, not a move";
    }
    EXPECT_GT(leaning, 4);
  }
  // An upright style stays upright.
  const std::vector<ImVec2> caption = drawn([&] { theme::caption(text); });
  const std::vector<ImVec2> plain = drawn([&] { theme::label({text, 12, tokens_for(AppTheme::SonataGold).text_muted}); });
  ASSERT_EQ(caption.size(), plain.size());
  for (std::size_t i = 0; i < caption.size(); ++i) EXPECT_FLOAT_EQ(caption[i].x, plain[i].x);
}

// A field's hint is drawn in its own size, whatever the field's font size: as wide as the same
// styled text drawn as a label, in the three fields that take a styled hint.
TEST(ThemeFields, AFieldsHintKeepsItsOwnSize) {
  Harness h;
  const Color32 ink = rgb(1, 2, 3);
  // The width of the glyphs in `ink` that `draw` drew in the last frame.
  const auto width = [&](const std::function<void()>& draw) {
    h.frame([&] {
      ImGui::SetCursorScreenPos({100, 100});
      draw();
    });
    float lo = 1e9f, hi = -1e9f;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        if (v.col == to_toolkit(ink)) lo = std::min(lo, v.pos.x), hi = std::max(hi, v.pos.x);
    return hi - lo;
  };
  struct Case {
    const char* what;
    theme::StyledText hint;
    std::function<void(const theme::StyledText&)> field;
  };
  const Case cases[] = {
      {"a 13-point hint in a 15-point search field",
       {"Search comments or rooms", 13, ink},
       [](const theme::StyledText& t) {
         std::string empty;
         theme::field_with_icon_bidi("##hint13", empty, t, icon_lens, 300);
       }},
      {"a 20-point hint in a 15-point field",
       {"Search comments or rooms", 20, ink},
       [](const theme::StyledText& t) {
         std::string empty;
         theme::sized_bidi_field("##hint20", empty, t, 15, Family::Proportional, theme::style_fields, 400, 44, 12);
       }},
      {"a 10-point hint in a library search field",
       {"Search your rooms online", 10, ink, theme::serif_font(10).family},
       [](const theme::StyledText& t) {
         std::string empty;
         theme::library_field_with_icon_bidi("##hint10", empty, t, icon_lens, 300);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float as_label = width([&] { theme::label(c.hint); });
    ASSERT_GT(as_label, 20.0f);
    EXPECT_NEAR(width([&] { c.field(c.hint); }), as_label, 0.5f);
  }
}

// A card at the pointer lies 16 right of and 16 below it, and where that leaves the window it is
// moved back inside, never turned to the pointer's other side.
TEST(ThemeControls, ACardAtThePointerIsNeverTurnedAbove) {
  const Vec2 display{800, 600};
  struct Case {
    const char* what;
    Vec2 pointer, size, at;
  };
  const Case cases[] = {
      {"room below and right", {100, 100}, {200, 60}, {116, 116}},
      {"near the bottom: moved up just inside", {100, 570}, {200, 60}, {116, 536}},
      {"near the right edge: moved left just inside", {700, 100}, {200, 60}, {596, 116}},
      {"in the corner", {790, 590}, {200, 60}, {596, 536}},
      {"taller than the window: its top inside", {100, 100}, {200, 700}, {116, 4}},
  };
  for (const Case& c : cases) {
    const Vec2 at = theme::pointer_tooltip_position(c.pointer, c.size, display);
    EXPECT_FLOAT_EQ(at.x, c.at.x) << c.what;
    EXPECT_FLOAT_EQ(at.y, c.at.y) << c.what;
  }
  // Shown for real, it is where the position says.
  Harness h(AppTheme::SonataGold, {800, 600});
  ImVec2 card{}, card_size{};
  for (int i = 0; i < 3; ++i) {
    h.move({100, 570});
    h.frame([&] { theme::fancy_tooltip_at_pointer("##pointer_card", "Tremolo", "Three strokes through the stem"); });
    for (ImGuiWindow* w : GImGui->Windows)
      if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip)) card = w->Pos, card_size = w->Size;
  }
  ASSERT_GT(card_size.y, 20);
  EXPECT_FLOAT_EQ(card.x, 116);
  EXPECT_FLOAT_EQ(card.y, 600 - 4 - card_size.y) << "moved up just inside, not turned above the pointer";
}

// A card at the pointer is a tooltip of its own id: shown in the frame in which a widget under
// the pointer shows its hover card (a toolbar cell and its remove badge), the two are two
// windows, each where it belongs, not one window holding both cards over each other.
TEST(ThemeControls, ACardAtThePointerIsATooltipOfItsOwnBesideAWidgetsHoverCard) {
  Harness h(AppTheme::SonataGold, {800, 600});
  theme::Response r;
  auto body = [&] {
    ImGui::SetNextWindowPos({100, 100});
    ImGui::Begin("island", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
    r = theme::secondary_compact("Sharp");
    r.fancy_hover_card("Sharp", "3", "Click, then click the score to stamp it.");
    theme::fancy_tooltip_at_pointer("##remove_help", "Remove", "Take Sharp off the bar.");
    ImGui::End();
  };
  rest_for_tooltip(h, r, body);
  std::vector<const ImGuiWindow*> tips;
  for (ImGuiWindow* w : GImGui->Windows)
    if (w->Active && !w->Hidden && (w->Flags & ImGuiWindowFlags_Tooltip)) tips.push_back(w);
  ASSERT_EQ(tips.size(), 2u) << "one tooltip window for each id";
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  const ImGuiWindow* at_pointer = tips[0]->Pos.x == pointer.x + 16 ? tips[0] : tips[1];
  const ImGuiWindow* below = at_pointer == tips[0] ? tips[1] : tips[0];
  EXPECT_FLOAT_EQ(at_pointer->Pos.x, pointer.x + 16);
  EXPECT_FLOAT_EQ(at_pointer->Pos.y, pointer.y + 16);
  EXPECT_FLOAT_EQ(below->Pos.x, r.rect.min.x - 2) << "the hover card below its widget, from its left edge";
  EXPECT_FLOAT_EQ(below->Pos.y, r.rect.max.y + 4);
  const auto order = [](const ImGuiWindow* w) {
    return std::find(GImGui->Windows.begin(), GImGui->Windows.end(), w) - GImGui->Windows.begin();
  };
  EXPECT_GT(order(at_pointer), order(below)) << "the card shown later in the frame lies on top";
}

// A widget's hover help is a tooltip window of the widget's own id: two widgets show two windows,
// and the same widget shown again the same one.
TEST(ThemeControls, AWidgetsTooltipIsAWindowOfItsOwnId) {
  Harness h(AppTheme::SonataGold, {800, 600});
  theme::Response a, b;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(100, 100));
    a = theme::secondary_compact("Pencil");
    a.fancy_tooltip("Draw freehand on the score.");
    ImGui::SetCursorScreenPos(ImVec2(400, 100));
    b = theme::secondary_compact("Eraser");
    b.compact_tooltip("Erase marks.");
  };
  const ImGuiWindow* first = rest_for_tooltip(h, a, body);
  ASSERT_NE(first, nullptr);
  h.move({5, 5});
  for (int i = 0; i < 10; ++i) h.frame(body);
  const ImGuiWindow* second = rest_for_tooltip(h, b, body);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second) << "each widget its own tooltip window";
  h.move({5, 5});
  for (int i = 0; i < 10; ++i) h.frame(body);
  EXPECT_EQ(rest_for_tooltip(h, a, body), first);
}

TEST(ThemeControls, TrackedAndColumnsAndPickerCards) {
  EXPECT_EQ(theme::tracked(""), "");
  EXPECT_EQ(theme::tracked("a"), "A");
  EXPECT_EQ(theme::tracked("ß"), "S\u2009S");
  EXPECT_EQ(theme::tracked("Re c"), "R\u2009E\u2009 \u2009C");
  // Full upper-casing: one character may become several, each then spaced on its own.
  struct Upper {
    const char* text;
    const char* tracked;
  };
  for (Upper u : {Upper{"\u1FB3", "\u0391\u2009\u0399"},            // alpha with ypogegrammeni
                  Upper{"\u0390", "\u0399\u2009\u0308\u2009\u0301"},  // iota, diaeresis and tonos
                  Upper{"\uFB13", "\u0544\u2009\u0546"},            // the Armenian men-now ligature
                  Upper{"\u1E96", "H\u2009\u0331"},                  // h with line below
                  Upper{"\uFB00", "F\u2009F"}})
    EXPECT_EQ(theme::tracked(u.text), u.tracked) << u.text;
  struct Col {
    float w;
    int cls;
    float col, gap;
  };
  for (Col c : {Col{699, 0, 560, 69.5f}, Col{700, 1, 644, 28}, Col{1040, 2, 968, 36}, Col{2000, 2, 1400, 300},
                Col{200, 0, 240, 0}}) {
    theme::ContentColumn r = theme::content_column_layout(c.w);
    EXPECT_EQ(r.size_class, c.cls) << c.w;
    EXPECT_FLOAT_EQ(r.column_width, c.col) << c.w;
    EXPECT_FLOAT_EQ(r.left_gap, c.gap) << c.w;
  }
  struct Card {
    float w, cw, ch;
    bool five;
  };
  for (Card c :
       {Card{720, 137.6f, 80, true}, Card{632, 120, 80, true}, Card{631, 180, 50, false}, Card{150, 90, 50, false}}) {
    theme::PickerCards p = theme::theme_picker_cards(c.w, 8);
    EXPECT_NEAR(p.width, c.cw, 1e-3) << c.w;
    EXPECT_FLOAT_EQ(p.height, c.ch);
    EXPECT_EQ(p.five_across, c.five);
  }
  EXPECT_EQ(theme::modal_frame_for(AppTheme::DarkRosewood).fill, rgba(25, 23, 21, 245));
  EXPECT_FLOAT_EQ(theme::modal_frame_for(AppTheme::Nocturn).shadow_blur, 20);
  EXPECT_FLOAT_EQ(theme::vertical_text_margin(20, 18), 2);
  EXPECT_FLOAT_EQ(theme::vertical_text_margin(44, 18), 13);
}

// A one-line field's text stands its vertical margin below the field's top: centred in a field of
// any height, and never closer to the top than 2 points, even in a field lower than its line.
TEST(ThemeFields, OneLineTextStandsAtTheVerticalMargin) {
  Harness h;
  for (const float height : {12.0f, 16.0f, 18.0f, 19.0f, 28.0f, 44.0f}) {
    SCOPED_TRACE(height);
    const float margin = theme::vertical_text_margin(height, 15);
    theme::EditorOptions o;
    o.font_size = 15;
    o.width = 200;
    o.height = height;
    o.margin = {12, margin};
    std::string text = "Sonata";
    theme::EditorOutput out;
    h.frame([&] {
      ImGui::SetCursorScreenPos(ImVec2(40, 40));
      out = theme::text_editor("##margin", text, o);
    });
    EXPECT_FLOAT_EQ(out.galley_pos.y - out.rect.min.y, margin);
    EXPECT_FLOAT_EQ(out.galley_pos.x - out.rect.min.x, 12);
  }
}

// An icon that fills its whole box, so that where it was painted is the box the field gave it.
void box_icon(Shapes& out, Rect box, Color32 ink) { out.push_back(RectShape{box, 0, ink, {}}); }

// The search fields' icon: a square centred at the field's height a fixed way in from its left
// edge (15 points, 17 in, for the roster's search; 12 points, 13 in, for the library's), painted
// over the field's fill, in a grey that is the same in every theme for the one and in the theme's
// muted text for the other.
TEST(ThemeFields, TheSearchFieldsIconStandsInItsPlaceAndColour) {
  struct Case {
    const char* what;
    AppTheme theme;
    bool library;
    Color32 ink;
    float in_from_left, side, height;
  };
  const Case cases[] = {
      {"search field, a light theme", AppTheme::IvoryWhite, false, rgb(150, 142, 132), 17, 15, 44},
      {"search field, Spruce", AppTheme::Spruce, false, rgb(150, 142, 132), 17, 15, 44},
      {"library field, a light theme", AppTheme::IvoryWhite, true, tokens_for(AppTheme::IvoryWhite).text_muted, 13,
       12, 28},
      {"library field, Nocturn", AppTheme::Nocturn, true, tokens_for(AppTheme::Nocturn).text_muted, 13, 12, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h(c.theme);
    std::string text;
    const theme::StyledText hint{"Search", 12, rgb(1, 2, 3)};
    theme::Response r;
    h.frame([&] {
      ImGui::SetCursorScreenPos({100, 100});
      r = c.library ? theme::library_field_with_icon_bidi("##search", text, hint, box_icon, 300)
                    : theme::field_with_icon_bidi("##search", text, hint, box_icon, 300);
    });
    EXPECT_FLOAT_EQ(r.rect.height(), c.height);
    EXPECT_FLOAT_EQ(r.rect.width(), 300);
    // The icon's vertices, and the field's fill painted before them in the same list.
    const ImU32 ink = to_toolkit(c.ink), fill = to_toolkit(tokens_for(c.theme).field);
    ImVec2 lo{FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX};
    int icon_vertices = 0, fill_after_icon = 0, fill_before_icon = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      const ImVector<ImDrawVert>& vtx = data->CmdLists[l]->VtxBuffer;
      int first_icon = -1;
      for (int i = 0; i < vtx.Size; ++i) {
        if (vtx[i].col != ink) continue;
        if (first_icon < 0) first_icon = i;
        ++icon_vertices;
        lo = ImMin(lo, vtx[i].pos);
        hi = ImMax(hi, vtx[i].pos);
      }
      if (first_icon < 0) continue;
      for (int i = 0; i < vtx.Size; ++i)
        if (vtx[i].col == fill) ++(i < first_icon ? fill_before_icon : fill_after_icon);
    }
    ASSERT_GT(icon_vertices, 0) << "the icon in its colour";
    EXPECT_GT(fill_before_icon, 0) << "the field's fill, under the icon";
    EXPECT_EQ(fill_after_icon, 0) << "nothing of the field's fill over the icon";
    const float cx = r.rect.min.x + c.in_from_left, cy = r.rect.center().y, half = c.side / 2;
    EXPECT_NEAR(lo.x, cx - half, 0.6f);
    EXPECT_NEAR(hi.x, cx + half, 0.6f);
    EXPECT_NEAR(lo.y, cy - half, 0.6f);
    EXPECT_NEAR(hi.y, cy + half, 0.6f);
  }
}

// The library's notes field: as many rows of 12.5-point serif text as asked, 8 points in from its
// left edge and 6 below its top, as wide as asked; its text lies where the same words drawn as a
// label at that corner lie.
TEST(ThemeFields, ALibraryNotesFieldHoldsItsRowsOfSerifTextInsideItsMargins) {
  Harness h;
  const Color32 ink = tokens_for(AppTheme::SonataGold).text;
  // The vertices in the text's colour drawn in the last frame inside `box`, from `origin`.
  const auto glyphs = [&](const Rect& box, Vec2 origin) {
    std::vector<ImVec2> out;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        if (v.col == to_toolkit(ink) && v.pos.x >= box.min.x && v.pos.y >= box.min.y && v.pos.x < box.max.x &&
            v.pos.y < box.max.y)
          out.push_back({v.pos.x - origin.x, v.pos.y - origin.y});
    return out;
  };
  std::string text = "Bowing, bar 12";
  const theme::StyledText as_label{text, 12.5f, ink, theme::serif_font(12.5f).family};
  h.frame([&] {
    ImGui::SetCursorScreenPos({100, 100});
    theme::label(as_label);
  });
  // (a glyph's bearing may take it a little left of where the text starts)
  const std::vector<ImVec2> label = glyphs({{90, 90}, {400, 200}}, {100, 100});
  ASSERT_GT(label.size(), 40u);
  for (const int rows : {3, 5}) {
    SCOPED_TRACE(rows);
    theme::Response r;
    h.frame([&] {
      ImGui::SetCursorScreenPos({100, 100});
      r = theme::library_field_multiline(rows, theme::FieldEditor{"##notes", text, ""}, 280);
    });
    EXPECT_FLOAT_EQ(r.rect.width(), 280);
    EXPECT_FLOAT_EQ(r.rect.height(), static_cast<float>(rows) * 12.5f + 2 * 6);
    const std::vector<ImVec2> field = glyphs(r.rect, r.rect.min);
    ASSERT_EQ(field.size(), label.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
      EXPECT_NEAR(field[i].x, label[i].x + 8, 0.01f) << i;
      EXPECT_NEAR(field[i].y, label[i].y + 6, 0.01f) << i;
    }
  }
}

// Selected text in a field lies on the theme's selection fill, left-to-right and right-to-left
// (where the field paints the selection itself), in a light and in the dark theme.
TEST(ThemeFields, SelectedTextLiesOnTheThemesSelectionFill) {
  for (AppTheme th : {AppTheme::SonataGold, AppTheme::DarkRosewood}) {
    for (const char* words : {"sonata", "\u05E9\u05DC\u05D5\u05DD"}) {
      SCOPED_TRACE(::testing::Message() << theme_index(th) << " " << words);
      Harness h(th);
      std::string text = words;
      theme::Response r;
      auto body = [&] {
        ImGui::SetCursorScreenPos(ImVec2(40, 40));
        r = theme::sized_bidi_field("##selected", text, theme::hint("Search"), 15, Family::Proportional,
                                      theme::style_fields, 300, 44, 12);
      };
      h.frame(body);
      h.click(centre(r.rect), body);
      ImGui::GetIO().KeyCtrl = true;
      h.tap(ImGuiKey_A, body);
      ImGui::GetIO().KeyCtrl = false;
      h.frame(body);
      const ImVec2 lo{r.rect.min.x, r.rect.min.y}, hi{r.rect.max.x, r.rect.max.y};
      // Right to left, the field paints the selection itself at half strength.
      const bool rtl = words[0] != 's';
      const Color32 fill = rtl ? scale_linear(selection_fill(th), 0.5f) : selection_fill(th);
      // (A colour brighter than its alpha is drawn with the premultiplied blend, in another
      // vertex form than the test's lookup: those are left out.)
      if (!adds_light(fill)) {
        EXPECT_GT(testing::vertices_in(fill, lo, hi), 0);
      }
      EXPECT_EQ(testing::vertices_in(tokens_for(th).accent_wash, lo, hi), 0);
      EXPECT_EQ(testing::vertices_in(scale_linear(tokens_for(th).accent_wash, 0.5f), lo, hi), 0);
    }
  }
}

TEST(ThemeControls, CheckboxTogglesAndTickDrawsInTwoStrokes) {
  Harness h;
  bool flag = false;
  theme::Response r;
  auto body = [&] { r = theme::fancy_checkbox(flag, {"", 13, kBlack}); };
  h.frame(body);
  EXPECT_FLOAT_EQ(r.rect.width(), 26);
  EXPECT_GE(r.rect.height(), 18);
  h.click(centre(r.rect), body);
  EXPECT_TRUE(flag);
  h.click(centre(r.rect), body);
  EXPECT_FALSE(flag);
}

// A count badge is its text at 11 points in the tint with 8 points of margin across and 3 down,
// on `surface` in a `border` outline (in DarkRosewood its own near-black fill and brown outline);
// a key cap is its text at 10.5 points in `text` with 5 across and 1 down, on `field` in a `track`
// outline; in every theme.
TEST(ThemeControls, CountBadgesAndKeyCapsTakeTheirThemesLooks) {
  const Color32 tint = rgb(200, 30, 30);
  for (AppTheme th : {AppTheme::DarkRosewood, AppTheme::IvoryWhite, AppTheme::SonataGold, AppTheme::Spruce,
                      AppTheme::Nocturn}) {
    SCOPED_TRACE(static_cast<int>(th));
    Harness h(th);
    const Tokens& t = tokens_for(th);
    Rect badge, cap;
    h.frame([&] {
      ImGui::SetCursorScreenPos(ImVec2(40, 40));
      badge = theme::count_badge_tinted("12", tint).rect;
      ImGui::SetCursorScreenPos(ImVec2(40, 140));
      theme::keycap("Ctrl+K");
      cap = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
    });
    auto count = [](Color32 c, Rect r) {
      return testing::vertices_in(c, {r.min.x - 1, r.min.y - 1}, {r.max.x + 1, r.max.y + 1});
    };
    const theme::Vec2 badge_text = measure_text("12", 11), cap_text = measure_text("Ctrl+K", 10.5f);
    EXPECT_FLOAT_EQ(badge.width(), badge_text.x + 16);
    EXPECT_FLOAT_EQ(badge.height(), badge_text.y + 6);
    EXPECT_FLOAT_EQ(cap.width(), cap_text.x + 10);
    EXPECT_FLOAT_EQ(cap.height(), cap_text.y + 2);
    const bool dark = th == AppTheme::DarkRosewood;
    const Color32 badge_fill = dark ? rgb(20, 17, 16) : t.surface, badge_outline = dark ? rgb(46, 39, 33) : t.border;
    EXPECT_GT(count(badge_fill, badge), 0) << "the badge's fill";
    EXPECT_GT(count(badge_outline, badge), 0) << "the badge's outline";
    if (dark) { EXPECT_EQ(count(t.surface, badge), 0) << "not the palette's surface"; }
    EXPECT_GT(count(tint, {{badge.min.x + 8, badge.min.y + 3}, {badge.max.x - 8, badge.max.y - 3}}), 0) << "the text";
    EXPECT_GT(count(t.field, cap), 0) << "the cap's fill";
    EXPECT_GT(count(t.track, cap), 0) << "the cap's outline";
    EXPECT_GT(count(t.text, {{cap.min.x + 5, cap.min.y + 1}, {cap.max.x - 5, cap.max.y - 1}}), 0) << "the key";
  }
}

// The checkbox's label is drawn in the theme's text colour unless it brings a colour of its own:
// given as a plain string, or as styled text that sets none, it is still seen.
TEST(ThemeControls, CheckboxLabelFallsBackToTheThemeTextColour) {
  const Color32 own = rgb(200, 30, 30);
  struct Case {
    const char* what;
    std::function<Response(bool&)> draw;
    Color32 ink;
  } cases[] = {
      {"plain string", [](bool& f) { return fancy_checkbox(f, std::string("Hide Read")); }, Color32{}},
      {"styled, no colour", [](bool& f) { return fancy_checkbox(f, StyledText{"Hide Read", 13}); }, Color32{}},
      {"styled, own colour", [&](bool& f) { return fancy_checkbox(f, StyledText{"Hide Read", 13, own}); }, own},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    bool flag = false;
    Response r;
    auto body = [&] { r = c.draw(flag); };
    h.frame(body);
    const Color32 ink = c.ink == Color32{} ? tokens().text : c.ink;
    const ImVec2 lo{r.rect.min.x + 26, r.rect.min.y}, hi{r.rect.max.x, r.rect.max.y};
    EXPECT_GT(r.rect.width(), 26);
    EXPECT_GT(testing::vertices_in(ink, lo, hi), 0);
    EXPECT_EQ(testing::vertices_in(Color32{}, lo, hi), 0);
  }
}

// A one-line text cut to its room: the full text always comes back, the cut one ends in "…", and
// its region takes clicks only when asked to.
TEST(ThemeControls, ATruncatedTextEndsInAnEllipsisAndReactsAsItsSenseSays) {
  const std::string longer = "A title far too long for the narrow room it is given here";
  struct Case {
    std::string text;
    theme::Sense sense;
    bool truncated;
    bool clickable;
  } cases[] = {
      {"Fits", theme::Sense::Hover, false, false},
      {"Fits", theme::Sense::Click, false, true},
      {longer, theme::Sense::Hover, true, false},
      {longer, theme::Sense::Click, true, true},
      // A line break ends the row: what follows it is cut off as a text too wide is.
      {"Title\nSubtitle", theme::Sense::Hover, true, false},
      {longer + "\nSecond line", theme::Sense::Click, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + (c.sense == theme::Sense::Click ? " click" : " hover"));
    Harness h;
    theme::Truncated got{};
    bool clicked = false;
    auto body = [&] {
      theme::with_right_edge(ImGui::GetCursorScreenPos().x + 120,
                             [&] { got = theme::paint_truncated({c.text, 13, kBlack}, c.sense); });
      clicked = clicked || got.response.clicked;
    };
    h.frame(body);
    EXPECT_EQ(got.full, c.text);
    EXPECT_EQ(got.truncated, c.truncated);
    EXPECT_LE(got.response.rect.width(), 120.5f);
    EXPECT_LE(got.response.rect.height(), theme::text_size({"Title", 13, kBlack}).y + 0.5f) << "one row";
    if (c.truncated) {
      EXPECT_TRUE(theme::elided({c.text, 13, kBlack}, 120).ends_with("\u2026"));
    }
    h.click(centre(got.response.rect), body);
    EXPECT_EQ(clicked, c.clickable);
  }
}

// A text that sets no colour of its own is painted in the style's text colour in force: a colour
// pushed over the window's, else the window's.
TEST(ThemeControls, ATruncatedTextWithoutAColourTakesTheStylesTextColour) {
  const Color32 pushed = theme::rgb(12, 140, 60);
  for (bool push : {false, true}) {
    SCOPED_TRACE(push ? "a pushed text colour" : "the style's own");
    Harness h;
    theme::Truncated got{};
    h.frame([&] {
      if (push) ImGui::PushStyleColor(ImGuiCol_Text, theme::to_toolkit(pushed));
      got = theme::paint_truncated({"Sonata in A", 13, {}}, theme::Sense::Hover);
      if (push) ImGui::PopStyleColor();
    });
    const ImVec4 base = ImGui::GetStyle().Colors[ImGuiCol_Text];
    const Color32 style = theme::from_unmultiplied(static_cast<uint8_t>(std::lround(base.x * 255)),
                                                   static_cast<uint8_t>(std::lround(base.y * 255)),
                                                   static_cast<uint8_t>(std::lround(base.z * 255)),
                                                   static_cast<uint8_t>(std::lround(base.w * 255)));
    const Color32 ink = push ? pushed : style;
    const ImVec2 lo{got.response.rect.min.x, got.response.rect.min.y}, hi{got.response.rect.max.x, got.response.rect.max.y};
    EXPECT_GT(testing::vertices_in(ink, lo, hi), 0);
    EXPECT_EQ(testing::vertices_in(Color32{}, lo, hi), 0) << "nothing painted see-through";
  }
}

// The tick draws itself in two strokes over 1/12 s: the first alone until halfway, then both, and
// retracts the same way.
TEST(ThemeControls, TheCheckboxsTickDrawsTheSecondStrokeOnlyAfterTheFirst) {
  Harness h;
  bool flag = false;
  theme::Response r;
  auto body = [&] { r = theme::fancy_checkbox(flag, {"", 13, kBlack}); };
  const uint32_t ink = to_toolkit(tokens().on_accent);
  // The tick's strokes, as vertices of their colour in the last frame drawn.
  auto count = [&](uint32_t colour) {
    const ImGuiWindow* w = ImGui::FindWindowByName("harness");
    int n = 0;
    for (const ImDrawVert& v : w->DrawList->VtxBuffer) n += v.col == colour ? 1 : 0;
    return n;
  };
  h.frame(body);
  EXPECT_EQ(count(ink), 0);
  // Frames of 1/60 s: the tick's amount moves by 0.2 a frame, from 0.2 in the frame of the click.
  h.click(centre(r.rect), body);
  ASSERT_TRUE(flag);
  const int one = count(ink);
  EXPECT_GT(one, 0);
  h.frame(body, 1.0f / 60);  // 0.4
  EXPECT_EQ(count(ink), one);
  h.frame(body, 1.0f / 60);  // 0.6
  EXPECT_EQ(count(ink), 2 * one);
  for (int i = 0; i < 5; ++i) h.frame(body, 1.0f / 60);
  EXPECT_EQ(count(ink), 2 * one);
  h.click(centre(r.rect), body);
  ASSERT_FALSE(flag);
  EXPECT_EQ(count(ink), 2 * one);  // 0.8
  for (int i = 0; i < 2; ++i) h.frame(body, 1.0f / 60);  // 0.4
  EXPECT_EQ(count(ink), one);
  for (int i = 0; i < 3; ++i) h.frame(body, 1.0f / 60);
  EXPECT_EQ(count(ink), 0);
}

TEST(ThemePicker, ClickingAnotherCardReturnsItsTheme) {
  Harness h;
  std::optional<AppTheme> got;
  Rect first;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    auto r = theme::theme_picker_row(AppTheme::SonataGold);
    if (r) got = r;
    first = {{20, 20}, {20 + 160, 100}};
  };
  h.frame(body);
  h.click({60, 60}, body);  // the DarkRosewood card
  EXPECT_EQ(got, AppTheme::DarkRosewood);
  got.reset();
  theme::PickerCards pc = theme::theme_picker_cards(1280 - 20 - 6, ImGui::GetStyle().ItemSpacing.x);
  float x = 20 + 2 * (pc.width + ImGui::GetStyle().ItemSpacing.x) + 20;
  h.click({x, 60}, body);  // the selected SonataGold card: nothing
  EXPECT_FALSE(got.has_value());
}

// The selected card alone carries the badge: "Default" on the SonataGold card, "Active" on any
// other, as wide as its word and 19 points more, 8 points in from the card's left and 48 below its
// top in the five-across layout, filled with the card's fill moved 35/255 of the way to the accent.
TEST(ThemePicker, TheSelectedCardAloneCarriesItsBadge) {
  for (const AppTheme current : kAllThemes) {
    Harness h;
    std::vector<Rect> cards;
    theme::Tokens t{};
    h.frame([&] {
      cards.clear();
      t = theme::tokens();
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      cards = theme::theme_picker_card_rects_here();
      (void)theme::theme_picker_row(current);
    });
    ASSERT_EQ(cards.size(), kAllThemes.size());
    const uint32_t badge = to_toolkit(theme::lerp(t.surface, t.accent, 35.0 / 255.0));
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        if (v.col == badge) {
          x0 = std::min(x0, v.pos.x), y0 = std::min(y0, v.pos.y);
          x1 = std::max(x1, v.pos.x), y1 = std::max(y1, v.pos.y);
        }
    ASSERT_LT(x0, x1) << "a badge is drawn";
    const Rect card = cards[theme::theme_index(current)];
    const char* word = current == AppTheme::SonataGold ? "Default" : "Active";
    const float width = theme::measure_text(word, 9).x + 19;
    // The filled shape's solid part stands half a pixel inside its edges.
    EXPECT_NEAR(x1 - x0, width - 1, 0.6f) << word;
    EXPECT_NEAR(x0, card.min.x + 8.5f, 0.6f) << word;
    EXPECT_NEAR(y0, card.min.y + 48.5f, 0.6f) << word;
    EXPECT_LT(x1, card.max.x) << "the badge lies on the selected card";
  }
}

// The cards flow in a wrapping row: a card goes beside the last while it fits in the width, else
// begins the next line at the row's left edge, so the clamped two-across cards are three to a line
// where three fit and one where two do not.
TEST(ThemePicker, TheCardsWrapWhereTheWidthEnds) {
  struct Case {
    float width;
    std::array<std::pair<int, int>, 5> cells;  // column and line of each card, in theme order
  };
  for (const Case& c : {Case{720, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}}},
                        Case{631, {{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}}},
                        Case{300, {{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}}},
                        Case{150, {{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}}}}) {
    Harness h;
    const ImGuiStyle& st = ImGui::GetStyle();
    ImGui::GetIO().DisplaySize = {c.width + 2 * st.WindowPadding.x, 800};
    ImVec2 origin;
    float avail = 0;
    std::optional<AppTheme> got;
    auto body = [&] {
      origin = ImGui::GetCursorScreenPos();
      avail = ImGui::GetContentRegionAvail().x;
      if (auto r = theme::theme_picker_row(AppTheme::SonataGold)) got = r;
    };
    h.frame(body);
    ASSERT_FLOAT_EQ(avail, c.width);
    const theme::PickerCards pc = theme::theme_picker_cards(c.width, st.ItemSpacing.x);
    for (std::size_t k = 0; k < kAllThemes.size(); ++k) {
      if (kAllThemes[k] == AppTheme::SonataGold) continue;  // the selected card returns nothing
      const auto [col, line] = c.cells[k];
      got.reset();
      h.click({origin.x + col * (pc.width + st.ItemSpacing.x) + pc.width / 2,
               origin.y + line * (pc.height + st.ItemSpacing.y) + pc.height / 2},
              body);
      EXPECT_EQ(got, kAllThemes[k]) << c.width << " card " << k;
    }
  }
}

// A card and a well give back their content's result with the interaction result of their
// rectangle; their id is the region's id of the id source, a name alone or a name and the row's
// keys: one source gives one id (one hover animation), another key another; a block's entrance
// gives back its content's result too.
TEST(ThemeContainers, CardsAndWellsGiveBackTheirContentsResultUnderTheirSourcesId) {
  Harness h;
  struct Seen {
    int card = 0, well = 0, entered = 0;
    uint32_t card_id = 0, well_id = 0, same_key = 0, other_key = 0, named = 0, named_card = 0;
  } seen;
  h.frame([&] {
    auto card = theme::card(std::tuple{"group", std::string("k1")}, [] {
      ImGui::Dummy({40, 30});
      return 7;
    });
    seen.card = card.inner;
    seen.card_id = card.response.id;
    seen.same_key = theme::container_id("group", {"k1"});
    seen.other_key = theme::container_id("group", {"k2"});
    auto well = theme::well_row_grained(std::tuple{"student", 42}, true, [] { return 9; });
    seen.well = well.inner;
    seen.well_id = well.response.id;
    seen.named_card = theme::card("hero", [] { ImGui::Dummy({10, 10}); }).response.id;
    seen.named = ImGui::GetID("hero");
    seen.entered = theme::entrance(3, [] { return 5; });
  });
  EXPECT_EQ(seen.card, 7);
  EXPECT_EQ(seen.well, 9);
  EXPECT_EQ(seen.entered, 5);
  EXPECT_EQ(seen.card_id, seen.same_key);
  EXPECT_NE(seen.card_id, seen.other_key);
  EXPECT_NE(seen.well_id, seen.card_id);
  EXPECT_EQ(seen.named_card, seen.named) << "a name alone is the region's id of that text";
}

// A card's and a well's content begins exactly their top margin below their top edge (16 and 12),
// and ends their bottom margin above their bottom edge, whatever the layout's item spacing.
TEST(ThemeContainers, TheContentStandsTheMarginsInsideTheCardAndTheWell) {
  struct Case {
    bool card;
    float top, bottom;
  };
  for (const Case c : {Case{true, 16, 16}, Case{false, 12, 12}}) {
    Harness h;
    ImGui::GetStyle().ItemSpacing = {8, 6};
    theme::Response r;
    ImVec2 content_min, content_max;
    auto body = [&] {
      auto content = [&] {
        ImGui::Dummy({40, 30});
        content_min = ImGui::GetItemRectMin();
        content_max = ImGui::GetItemRectMax();
      };
      r = c.card ? theme::card("c", content).response : theme::well_row_grained("w", true, content).response;
    };
    h.frame(body);
    EXPECT_FLOAT_EQ(content_min.y - r.rect.min.y, c.top) << (c.card ? "card" : "well");
    EXPECT_FLOAT_EQ(r.rect.max.y - content_max.y, c.bottom) << (c.card ? "card" : "well");
    EXPECT_FLOAT_EQ(content_min.x - r.rect.min.x, c.card ? 18 : 16);
  }
}

// A card or a well is hovered while the pointer lies over its rectangle on its window's layer:
// over its margin, over its content and over a child region of the content (a list, a grid's
// card) alike; not outside it, nor under another window lying over it. Content wider than the
// column widens the rectangle with it.
TEST(ThemeContainers, TheHoverFollowsTheRectangleOnItsLayer) {
  enum class Where { Margin, Content, ChildRegion, Outside, UnderAWindow, WideContent };
  struct Case {
    Where where;
    bool hovered;
  };
  for (const bool card : {true, false}) {
    for (const bool wide : {false, true}) {
      Harness h;
      theme::Response r;
      ImVec2 child_min, child_max, content_min;
      auto body = [&] {
        ImGui::SetCursorScreenPos({40, 40});
        theme::with_right_edge(440, [&] {
          auto content = [&] {
            ImGui::Dummy({40, 30});
            content_min = ImGui::GetItemRectMin();
            ImGui::BeginChild("list", {200, 60}, false);
            ImGui::Dummy({180, 200});
            ImGui::EndChild();
            child_min = ImGui::GetItemRectMin();
            child_max = ImGui::GetItemRectMax();
            if (wide) ImGui::Dummy({600, 20});
          };
          r = card ? theme::card("c", content).response : theme::well_row_grained("w", true, content).response;
        });
        ImGui::SetNextWindowPos({300, 41});
        ImGui::SetNextWindowSize({80, 12});
        ImGui::Begin("over", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::End();
      };
      h.frame(body);
      const float margin = card ? 18 : 16;
      EXPECT_FLOAT_EQ(r.rect.min.x, 40);
      EXPECT_FLOAT_EQ(r.rect.max.x, wide ? content_min.x + 600 + margin : 440) << "card " << card;
      const auto at = [&](Where w) -> ImVec2 {
        switch (w) {
          case Where::Margin: return {r.rect.min.x + 4, r.rect.min.y + 4};
          case Where::Content: return {content_min.x + 20, content_min.y + 15};
          case Where::ChildRegion: return {(child_min.x + child_max.x) / 2, (child_min.y + child_max.y) / 2};
          case Where::Outside: return {r.rect.max.x + 20, r.rect.min.y + 20};
          case Where::UnderAWindow: return {340, 47};
          case Where::WideContent: return {content_min.x + 560, r.rect.max.y - 4};
        }
        return {};
      };
      std::vector<Case> cases{{Where::Margin, true}, {Where::Content, true}, {Where::ChildRegion, true},
                              {Where::Outside, false}, {Where::UnderAWindow, false}};
      if (wide) cases.push_back({Where::WideContent, true});
      for (const Case c : cases) {
        h.move(at(c.where));
        h.frame(body);
        h.frame(body);
        EXPECT_EQ(r.hovered, c.hovered) << "card " << card << " wide " << wide << " case " << static_cast<int>(c.where);
      }
    }
  }
}

struct DropdownRig {
  Harness h;
  std::optional<uint8_t> value = 3;
  bool changed = false;
  theme::Response trig_a;
  std::vector<theme::DropdownItem<std::optional<uint8_t>>> items = {
      theme::DropdownItem<std::optional<uint8_t>>::Choice("Any rating", std::nullopt),
      theme::DropdownItem<std::optional<uint8_t>>::Header("Stars"), theme::DropdownItem<std::optional<uint8_t>>::Choice("1", 1),
      theme::DropdownItem<std::optional<uint8_t>>::Choice("3", 3)};
  std::optional<uint32_t> id_a, id_b;
  bool window_escape = false;  // the window around the dropdowns saw an Escape of its own
  void body() {
    ImGui::SetCursorScreenPos(ImVec2(40, 40));
    id_a = theme::dropdown_id("library_min_rating");
    changed = theme::dropdown("library_min_rating", std::optional<std::string_view>("Rating"), value, items, 0);
    trig_a = {};
    trig_a.rect = {{40, 40}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
    ImGui::SetCursorScreenPos(ImVec2(600, 40));
    id_b = theme::dropdown_id("library_sort");
    int sort = 0;
    theme::dropdown("library_sort", std::nullopt, sort, std::vector<theme::DropdownItem<int>>{theme::DropdownItem<int>::Choice("Title", 0)}, 0);
    window_escape = window_escape || theme::escape_pressed();
  }
  void frame() {
    h.frame([this] { body(); });
  }
  void click(ImVec2 p) {
    h.click(p, [this] { body(); });
  }
};

// An Escape closes an open dropdown whatever window it was opened from. The program says whether
// that window has the Escape (a dialog under another modal window has not): refused, the Escape is
// left to the window on top, which closes on it too; allowed, the dropdown takes it.
TEST(ThemeDropdown, AnEscapeClosesItAndIsLeftToTheWindowOnTopWhereTheProgramSaysSo) {
  DropdownRig d;
  std::vector<std::string> asked;
  bool allow = false;
  theme::set_dropdown_escape_gate([&](std::string_view window) {
    asked.emplace_back(window);
    return allow;
  });
  d.frame();
  d.click({60, 57});
  ASSERT_EQ(theme::open_popup(), d.id_a);
  d.window_escape = false;
  d.h.tap(ImGuiKey_Escape, [&] { d.body(); });
  EXPECT_FALSE(theme::open_popup().has_value()) << "any Escape closes it";
  EXPECT_TRUE(d.window_escape) << "the Escape was the window on top's, and is left to it";
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), "harness") << "asked with the title of the window it was opened from";
  allow = true;
  d.click({60, 57});
  ASSERT_EQ(theme::open_popup(), d.id_a);
  d.window_escape = false;
  d.h.tap(ImGuiKey_Escape, [&] { d.body(); });
  EXPECT_FALSE(theme::open_popup().has_value());
  EXPECT_FALSE(d.window_escape) << "taken by the dropdown";
  theme::set_dropdown_escape_gate(nullptr);
}

// A prefix that is given but empty draws nothing and keeps its 6 points: the label starts 22 in,
// as the width counted it.
TEST(ThemeDropdown, AnEmptyPrefixKeepsTheRoomTheWidthCountsForIt) {
  Harness h;
  theme::Response r;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(40, 40));
    r = theme::trigger(std::string_view(""), "Key", false, 0);
  };
  h.move({900, 600});
  h.frame(body);
  EXPECT_FLOAT_EQ(r.rect.width(), theme::trigger_width(std::string_view(""), "Key", 0));
  EXPECT_FLOAT_EQ(r.rect.width(), 16 + 6 + measure_text("Key", 13).x + 38);
  const Color32 label = tokens_for(AppTheme::SonataGold).text_strong;
  EXPECT_EQ(testing::vertices_in(label, {40, 40}, {40 + 16 + 6 - 0.5f, 74}), 0) << "nothing before 22 in";
  EXPECT_GT(testing::vertices_in(label, {40 + 16 + 6 - 0.5f, 40}, {r.rect.max.x, 74}), 0) << "the label is drawn";
}

TEST(ThemeDropdown, OpenChooseCloseStateMachine) {
  DropdownRig d;
  d.frame();
  EXPECT_FALSE(theme::open_popup().has_value());
  // minimum width 0: the trigger hugs its content
  float want = 54 + measure_text("3", 13).x + measure_text("Rating", 11.5f).x + 6;
  EXPECT_NEAR(d.trig_a.rect.width(), want, 0.01);
  d.click({60, 57});
  EXPECT_EQ(theme::open_popup(), d.id_a);
  // rows below the trigger: row "Any rating" at y 40+34+6, header 26 + 2 gap, "1" next
  float rows_top = 40 + 34 + 6;
  d.click({100, rows_top + 28 + 2 + 26 + 2 + 14});  // "1"
  EXPECT_EQ(d.value, std::optional<uint8_t>(1));
  EXPECT_FALSE(theme::open_popup().has_value());
  d.frame();
  EXPECT_FALSE(d.changed);
  // choosing the current value again only closes the popup
  d.click({60, 57});
  d.click({100, rows_top + 28 + 2 + 26 + 2 + 14});
  EXPECT_FALSE(d.changed);
  EXPECT_FALSE(theme::open_popup().has_value());
  // a click on a caption closes without a choice
  d.click({60, 57});
  d.click({100, rows_top + 28 + 2 + 13});
  EXPECT_FALSE(theme::open_popup().has_value());
  EXPECT_EQ(d.value, std::optional<uint8_t>(1));
  // Escape closes, and the window around the dropdown does not see it; with no dropdown open the
  // next Escape is the window's.
  d.click({60, 57});
  ASSERT_EQ(theme::open_popup(), d.id_a);
  d.window_escape = false;
  d.h.tap(ImGuiKey_Escape, [&] { d.body(); });
  EXPECT_FALSE(theme::open_popup().has_value());
  EXPECT_FALSE(d.window_escape);
  d.h.tap(ImGuiKey_Escape, [&] { d.body(); });
  EXPECT_TRUE(d.window_escape);
  // opening another dropdown closes the first
  d.click({60, 57});
  d.click({620, 57});
  EXPECT_EQ(theme::open_popup(), d.id_b);
  // the absent value is a value like any other
  d.click({60, 57});
  d.click({100, rows_top + 14});
  EXPECT_EQ(d.value, std::nullopt);
}

// A click of any button outside closes the popup, a drag that ends outside does not; near the
// window's right edge and foot the list is moved back to stay inside the window.
TEST(ThemeDropdown, AnyClickOfAnyButtonOutsideClosesIt) {
  DropdownRig d;
  d.frame();
  d.click({60, 57});
  ASSERT_EQ(theme::open_popup(), d.id_a);
  d.h.right_click({900, 600}, [&] { d.body(); });
  EXPECT_FALSE(theme::open_popup().has_value()) << "a right click outside closes it";
  d.click({60, 57});
  ASSERT_EQ(theme::open_popup(), d.id_a);
  d.h.move({900, 600});
  d.h.press(true);
  d.frame();
  d.h.move({990, 700});
  d.frame();
  d.h.press(false);
  d.frame();
  EXPECT_EQ(theme::open_popup(), d.id_a) << "a drag is no click";
}

TEST(ThemeDropdown, NearTheWindowsEdgesTheListStaysInTheWindow) {
  // The current value 0 matches no choice: the trigger has an empty label, measured as such.
  Harness h;
  uint32_t id = 0;
  int value = 0;
  const std::vector<theme::DropdownItem<int>> items = {theme::DropdownItem<int>::Choice("One", 1),
                                                         theme::DropdownItem<int>::Choice("Two", 2)};
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(1200, 760));
    id = theme::dropdown_id("library_sort");
    theme::dropdown("library_sort", std::nullopt, value, items, 0);
  };
  h.frame(body);
  h.click({1210, 777}, body);
  ASSERT_EQ(theme::open_popup(), id);
  char name[32];
  std::snprintf(name, sizeof name, "##dropdown_%08x", id);
  const ImGuiWindow* popup = ImGui::FindWindowByName(name);
  ASSERT_NE(popup, nullptr);
  EXPECT_LE(popup->Pos.x + popup->Size.x, 1280.0f + 0.01f);
  EXPECT_LE(popup->Pos.y + popup->Size.y, 800.0f + 0.01f);
  EXPECT_NEAR(popup->Size.y, 28 + 2 + 28 + 12, 0.01f);
}

// At the window's foot the list is moved up over its own trigger. A click on the list there is a
// click inside the popup, so outside the trigger: on a caption or in the gap between two rows it
// closes the list without a choice, and on a row it chooses that row.
TEST(ThemeDropdown, AClickOnTheListWhereItLiesOverItsTriggerCountsAsOutside) {
  const std::vector<theme::DropdownItem<int>> items = {theme::DropdownItem<int>::Choice("One", 1),
                                                         theme::DropdownItem<int>::Choice("Two", 2),
                                                         theme::DropdownItem<int>::Header("More")};
  struct Case {
    const char* what;
    float y;
    int value_after;
  };
  // The list is 28 + 2 + 28 + 2 + 26 rows and 12 of margins tall, so it stands at y 702..800; the
  // trigger at 760..794. Rows: "One" 708..736, "Two" 738..766, the caption's space and label
  // 768..794.
  for (const Case c : {Case{"the caption", 785, 0}, Case{"the gap between two rows", 767, 0},
                       Case{"the margin's row of the caption's space", 771, 0}, Case{"the row Two", 762, 2}}) {
    Harness h;
    uint32_t id = 0;
    int value = 0;
    auto body = [&] {
      ImGui::SetCursorScreenPos(ImVec2(1200, 760));
      id = theme::dropdown_id("library_sort");
      theme::dropdown("library_sort", std::nullopt, value, items, 0);
    };
    h.frame(body);
    h.click({1210, 777}, body);
    ASSERT_EQ(theme::open_popup(), id) << c.what;
    char name[32];
    std::snprintf(name, sizeof name, "##dropdown_%08x", id);
    const ImGuiWindow* popup = ImGui::FindWindowByName(name);
    ASSERT_NE(popup, nullptr);
    ASSERT_NEAR(popup->Pos.y, 702, 0.01f) << "moved up over its trigger";
    h.click({1210, c.y}, body);
    EXPECT_FALSE(theme::open_popup().has_value()) << c.what << ": closed";
    EXPECT_EQ(value, c.value_after) << c.what;
    h.frame(body);
    EXPECT_FALSE(theme::open_popup().has_value()) << c.what << ": and not opened again by the trigger beneath";
  }
}

// Dropdowns repeated in one panel carry their indices in the identity source: a click opens only
// the one clicked, and its popup is registered under the text followed by those numbers.
TEST(ThemeDropdown, AnIdentitySourceWithNumbersTellsRepeatedDropdownsApart) {
  Harness h;
  int kinds[2] = {0, 0};
  const std::vector<theme::DropdownItem<int>> items = {theme::DropdownItem<int>::Choice("Rehearsal", 0),
                                                         theme::DropdownItem<int>::Choice("Tempo", 1)};
  uint32_t first = 0, second = 0;
  auto body = [&] {
    for (int m = 0; m < 2; ++m) {
      ImGui::SetCursorScreenPos(ImVec2(40, 40 + 200.0f * m));
      theme::dropdown(std::tuple{"score_map_kind", 3, 1, m}, std::nullopt, kinds[m], items, 118);
    }
    first = theme::dropdown_id("score_map_kind", {3, 1, 0});
    second = theme::dropdown_id("score_map_kind", {3, 1, 1});
  };
  h.frame(body);
  EXPECT_NE(second, first);
  h.click({60, 240 + 17}, body);
  EXPECT_EQ(theme::open_popup(), second) << "the second one opened, under its text and numbers";
  // Its second row, "Tempo": below the trigger's 34, the popup's margin 6, the first row and a gap.
  h.click({60, 240 + 34 + 6 + 28 + 2 + 14}, body);
  EXPECT_EQ(kinds[0], 0);
  EXPECT_EQ(kinds[1], 1);
  EXPECT_EQ(theme::open_popup(), std::nullopt);
}

// The colours of the trigger and of the rows, state by state: the trigger is a `surface` pill
// outlined in `border` at rest and a `surface_alt` one outlined in `accent` under the pointer or
// open, its label `text_strong`, or `accent` while open; in the list the current row lies on
// `accent_wash` in an `accent` outline with an `accent` label and check mark, the row under the
// pointer on `surface_alt` in a `border` outline with a `text_strong` label, any other row is
// bare with a `text` label, and a caption is written in `accent`.
TEST(ThemeDropdown, TriggerAndRowsTakeTheirColoursByState) {
  const Tokens t = tokens_for(AppTheme::SonataGold);
  {
    const std::vector<Color32> roles{t.surface, t.surface_alt, t.border, t.accent, t.accent_wash, t.text_strong, t.text};
    for (std::size_t i = 0; i < roles.size(); ++i)
      for (std::size_t j = i + 1; j < roles.size(); ++j) ASSERT_NE(roles[i], roles[j]) << "roles " << i << ", " << j;
  }
  DropdownRig d;
  auto count = painted_in;
  const float label_x = 40 + 16 + measure_text("Rating", 11.5f).x + 6;
  // Inside the pill, clear of its outline: where the label is drawn.
  auto label_box = [&] { return Rect{{label_x, 43}, {label_x + measure_text("3", 13).x + 1, 71}}; };
  struct TriggerCase {
    const char* state;
    ImVec2 pointer;
    bool open;
    Color32 fill, outline, label;
  };
  for (const TriggerCase& c : {TriggerCase{"at rest", {900, 700}, false, t.surface, t.border, t.text_strong},
                               TriggerCase{"under the pointer", {60, 57}, false, t.surface_alt, t.accent, t.text_strong},
                               TriggerCase{"open", {900, 700}, true, t.surface_alt, t.accent, t.accent}}) {
    SCOPED_TRACE(c.state);
    theme::set_open_popup(c.open ? d.id_a : std::nullopt);
    d.h.move(c.pointer);
    d.frame();
    if (c.open) theme::set_open_popup(d.id_a);
    d.frame();
    // The pill, 34 high, but its last two points: an open list's outline begins right under it.
    const Rect pill{{40, 40}, {40 + theme::trigger_width(std::string_view("Rating"), "3", 0), 72}};
    EXPECT_GT(count(c.fill, pill), 0) << "the pill's fill";
    EXPECT_GT(count(c.outline, pill), 0) << "the pill's outline";
    for (Color32 other : {t.surface, t.surface_alt, t.border})
      if (other != c.fill && other != c.outline) { EXPECT_EQ(count(other, pill), 0); }
    EXPECT_GT(count(c.label, label_box()), 0) << "the label";
    for (Color32 other : {t.text_strong, t.accent})
      if (other != c.label) { EXPECT_EQ(count(other, label_box()), 0); }
    // The chevron: `accent`, 17 in from the right edge, whatever the state.
    EXPECT_GT(count(t.accent, {{pill.max.x - 23, 50}, {pill.max.x - 11, 64}}), 0) << "the chevron";
  }

  // The list under the open trigger, current value 3: "Any rating", the caption "Stars", "1" under
  // the pointer, then "3".
  theme::set_open_popup(d.id_a);
  const float left = 40 + 6, right = left + std::max(theme::trigger_width(std::string_view("Rating"), "3", 0), 160.0f);
  const float top = 40 + 34 + 6;
  const Rect any{{left, top}, {right, top + 28}};
  const Rect caption{{left, top + 28 + 2 + 8}, {right, top + 28 + 2 + 26}};
  const Rect one{{left, caption.max.y + 2}, {right, caption.max.y + 2 + 28}};
  const Rect three{{left, one.max.y + 2}, {right, one.max.y + 2 + 28}};
  d.h.move(centre(one));
  d.frame();
  d.frame();
  ASSERT_EQ(theme::open_popup(), d.id_a);
  auto inner = [](Rect r) { return Rect{{r.min.x + 3, r.min.y + 3}, {r.max.x - 30, r.max.y - 3}}; };
  struct RowCase {
    const char* row;
    Rect rect;
    std::optional<Color32> fill, outline;
    Color32 label;
  };
  for (const RowCase& c : {RowCase{"the current row", three, t.accent_wash, t.accent, t.accent},
                           RowCase{"the row under the pointer", one, t.surface_alt, t.border, t.text_strong},
                           RowCase{"another row", any, std::nullopt, std::nullopt, t.text}}) {
    SCOPED_TRACE(c.row);
    for (Color32 fill : {t.accent_wash, t.surface_alt})
      EXPECT_EQ(count(fill, c.rect) > 0, c.fill == fill) << "fill";
    for (Color32 outline : {t.accent, t.border})
      if (c.label != outline) { EXPECT_EQ(count(outline, c.rect) > 0, c.outline == outline) << "outline"; }
    EXPECT_GT(count(c.label, inner(c.rect)), 0) << "label";
    for (Color32 other : {t.text, t.text_strong, t.accent})
      if (other != c.label) { EXPECT_EQ(count(other, inner(c.rect)), 0) << "no other label colour"; }
  }
  // The check mark of the current row, around 14 in from its right edge.
  const float cx = three.max.x - 14, cy = three.center().y;
  EXPECT_GT(count(t.accent, {{cx - 6, cy - 5}, {cx + 6, cy + 5}}), 0) << "the current row's check mark";
  EXPECT_EQ(count(t.accent, {{one.max.x - 20, one.min.y + 3}, {one.max.x - 8, one.max.y - 3}}), 0)
      << "no check mark on another row";
  // The caption, in `accent`, never lit.
  EXPECT_GT(count(t.accent, caption), 0);
  for (Color32 other : {t.text, t.text_strong, t.surface_alt, t.accent_wash}) EXPECT_EQ(count(other, caption), 0);
}

TEST(ThemeDropdown, MultiStaysOpenAfterAChoice) {
  Harness h;
  std::vector<theme::MultiItem<int>> items = {{1, "Violin", true}, {2, "Cello", false}};
  std::optional<int> got;
  uint32_t id = 0;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(40, 40));
    id = theme::dropdown_id("part_picker");
    if (auto v = theme::dropdown_multi("part_picker", std::optional<std::string_view>("Part"), "2 parts", items, 150)) got = v;
  };
  h.frame(body);
  h.click({60, 57}, body);
  ASSERT_EQ(theme::open_popup(), id);
  h.click({100, 40 + 34 + 6 + 28 + 2 + 14}, body);
  EXPECT_EQ(got, 2);
  EXPECT_EQ(theme::open_popup(), id);
  h.click({900, 600}, body);  // outside: closes
  EXPECT_FALSE(theme::open_popup().has_value());
}

// An open menu of short rows is 220 wide, and its first row stands at the top of its content: the
// minimum width takes no item of its own.
TEST(ThemeMenu, AMenuOfShortRowsIs220WideWithItsFirstRowAtTheTop) {
  Harness h;
  theme::Response first;
  float top = 0, content = 0;
  bool opened = false;
  auto body = [&] {
    if (!opened) ImGui::OpenPopup("menu");
    opened = true;
    if (ImGui::BeginPopup("menu")) {
      ImGuiWindow* menu = ImGui::GetCurrentWindow();
      top = menu->DC.CursorStartPos.y;
      content = menu->ContentSize.x;
      theme::menu_style();
      first = theme::add_menu_item({.label = "Open"});
      theme::add_menu_item({.label = "Save"});
      theme::pop_menu_style();
      ImGui::EndPopup();
    }
  };
  for (int i = 0; i < 4; ++i) h.frame(body);
  ASSERT_GT(ImGui::GetStyle().ItemSpacing.y, 0) << "the case needs a spacing to show";
  EXPECT_FLOAT_EQ(first.rect.min.y, top);
  EXPECT_FLOAT_EQ(content, 220);
  EXPECT_FLOAT_EQ(first.rect.width(), 220);
}

TEST(ThemeMenu, RememberedWidthOnlyGrows) {
  Harness h;
  bool long_row = false;
  std::optional<float> width;
  float row_w = 0;
  auto body = [&] {
    ImGui::BeginChild("menu", ImVec2(0, 0));
    theme::menu_style();
    row_w = theme::add_menu_item({.label = "Open", .shortcut = "Ctrl+O"}).rect.width();
    if (long_row) theme::add_menu_item({.label = "A command with a very long name indeed"});
    theme::pop_menu_style();
    width = theme::menu_width();
    ImGui::EndChild();
  };
  h.frame(body);
  float first = *width;
  EXPECT_FLOAT_EQ(first, measure_text("Open", 13).x + 28 + measure_text("Ctrl+O", 11.5f).x + 28 + 10);
  long_row = true;
  h.frame(body);
  float grown = *width;
  EXPECT_GT(grown, first);
  h.frame(body);
  EXPECT_GE(row_w, grown);  // every row takes the widest row's width
  long_row = false;
  h.frame(body);
  EXPECT_FLOAT_EQ(*width, grown);  // never shrinks
}

// A menu opened from a window with another font (the library's context menus) still lays its
// text out at 13 points, proportional, and gives the window its font back when it ends.
TEST(ThemeMenu, AMenusTextIsThirteenPointProportionalWhateverTheWindowsFont) {
  Harness h;
  ImFont* outer = nullptr;
  ImFont* inside = nullptr;
  ImFont* after = nullptr;
  float inside_size = 0;
  h.frame([&] {
    ImGui::PushFont(font_for(Family::Monospace, 20));
    outer = ImGui::GetFont();
    ImGui::BeginChild("menu", ImVec2(300, 200));
    theme::menu_style();
    inside = ImGui::GetFont();
    inside_size = ImGui::GetFontSize();
    theme::pop_menu_style();
    after = ImGui::GetFont();
    ImGui::EndChild();
    ImGui::PopFont();
  });
  ASSERT_NE(outer, font_for(Family::Proportional, 13)) << "the window's own font differs";
  EXPECT_EQ(inside, font_for(Family::Proportional, 13));
  EXPECT_FLOAT_EQ(inside_size, 13.0f);
  EXPECT_EQ(after, outer);
}

// Inside an open menu every widget's hovered, pressed and open fill is `surface_alt`, and the
// colours are the window's own again after the menu.
TEST(ThemeMenu, AMenusHoveredAndPressedFillsAreSurfaceAlt) {
  Harness h;
  const ImU32 want = theme::to_toolkit(theme::tokens().surface_alt);
  const ImGuiCol roles[] = {ImGuiCol_HeaderHovered, ImGuiCol_HeaderActive, ImGuiCol_Header, ImGuiCol_ButtonHovered,
                            ImGuiCol_ButtonActive, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive};
  std::vector<ImU32> inside, before, after;
  h.frame([&] {
    ImGui::BeginChild("menu", ImVec2(300, 200));
    for (ImGuiCol c : roles) before.push_back(ImGui::GetColorU32(c));
    theme::menu_style();
    for (ImGuiCol c : roles) inside.push_back(ImGui::GetColorU32(c));
    theme::pop_menu_style();
    for (ImGuiCol c : roles) after.push_back(ImGui::GetColorU32(c));
    ImGui::EndChild();
  });
  for (std::size_t i = 0; i < inside.size(); ++i) {
    EXPECT_EQ(inside[i], want) << "role " << roles[i];
    EXPECT_EQ(after[i], before[i]) << "role " << roles[i];
  }
}

// A disabled row keeps its colours, faded by the toolkit (no opaque label, not the faint colour);
// a hovered bar title shows its label in `text_strong` on a rounded `accent_wash`.
TEST(ThemeMenu, DisabledRowsFadeAndHoveredTitlesBrighten) {
  Harness h;
  const Tokens t = tokens_for(AppTheme::SonataGold);
  Rect row;
  auto menu = [&] {
    ImGui::BeginChild("menu", ImVec2(300, 200));
    theme::menu_style();
    row = theme::add_menu_item({.label = "Cover Page Alone", .enabled = false}).rect;
    theme::pop_menu_style();
    ImGui::EndChild();
  };
  h.frame(menu);
  h.frame(menu);
  const ImVec2 lo{row.min.x, row.min.y}, hi{row.max.x, row.max.y};
  EXPECT_EQ(testing::vertices_in(t.text, lo, hi), 0) << "faded, not opaque";
  EXPECT_EQ(testing::vertices_in(t.text_faint, lo, hi), 0);
  int faded = 0;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
      const ImU32 a = v.col >> IM_COL32_A_SHIFT;
      if (v.pos.x >= lo.x && v.pos.y >= lo.y && v.pos.x < hi.x && v.pos.y < hi.y && a > 100 && a < 200) ++faded;
    }
  EXPECT_GT(faded, 0) << "the label is drawn, at the disabled opacity";

  Rect title;
  auto bar = [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    theme::menu_bar_style();
    theme::bar_menu("View", [](bool& open) { open = true; });
    title = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
    theme::pop_menu_bar_style();
  };
  h.frame(bar);
  h.move(centre(title));
  h.frame(bar);
  h.frame(bar);
  EXPECT_GT(testing::vertices_in(t.text_strong, {title.min.x, title.min.y}, {title.max.x, title.max.y}), 0);
  EXPECT_EQ(testing::vertices_in(t.text, {title.min.x, title.min.y}, {title.max.x, title.max.y}), 0);
}

// A menu row's colours by its flags: the label in `danger` for a destructive command (selected or
// not), else `accent` when selected, else the row's own colour, else `text` (`text_strong` under
// the pointer); a selected row lies on `accent_wash`, a hovered one on `surface_alt`; the leading
// slot shows a glyph in `text_muted` (`accent` when selected) or, with no glyph, a check mark in
// `accent` for a checked or selected row; a shortcut is written in `text_muted` against the right
// edge.
TEST(ThemeMenu, ARowsColoursFollowItsFlags) {
  Harness h;
  const Tokens t = tokens_for(AppTheme::SonataGold);
  {
    const std::vector<Color32> roles{t.text, t.text_strong, t.text_muted, t.accent, t.danger, t.success,
                                     t.accent_wash, t.surface_alt};
    for (std::size_t i = 0; i < roles.size(); ++i)
      for (std::size_t j = i + 1; j < roles.size(); ++j) ASSERT_NE(roles[i], roles[j]) << "roles " << i << ", " << j;
  }
  struct Case {
    const char* what;
    theme::MenuItem item;
    bool hovered;
    Color32 label;
    std::optional<Color32> background, slot;
  };
  using L = theme::MenuItem::Leading;
  const std::vector<Case> cases{
      {"plain", {.label = "Open"}, false, t.text, std::nullopt, std::nullopt},
      {"under the pointer", {.label = "Save"}, true, t.text_strong, t.surface_alt, std::nullopt},
      {"checked", {.label = "Grid", .checked = true}, false, t.text, std::nullopt, t.accent},
      {"selected", {.label = "Single Page", .selected = true}, false, t.accent, t.accent_wash, t.accent},
      {"destructive", {.label = "Delete", .danger = true}, false, t.danger, std::nullopt, std::nullopt},
      {"destructive and selected", {.label = "Erase", .selected = true, .danger = true}, false, t.danger, t.accent_wash,
       t.accent},
      {"own colour", {.label = "Live", .label_color = t.success}, false, t.success, std::nullopt, std::nullopt},
      {"own colour under the pointer", {.label = "Room", .label_color = t.success}, true, t.success, t.surface_alt,
       std::nullopt},
      {"checked with a glyph", {.leading = L::Glyph, .glyph = "A", .label = "Sharp", .checked = true}, false, t.text,
       std::nullopt, t.text_muted},
      {"selected with a glyph", {.leading = L::Glyph, .glyph = "A", .label = "Flat", .selected = true}, false, t.accent,
       t.accent_wash, t.accent},
  };
  std::vector<Rect> rows(cases.size());
  auto menu = [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    ImGui::BeginChild("menu", ImVec2(400, 700));
    theme::menu_style();
    for (std::size_t i = 0; i < cases.size(); ++i) rows[i] = theme::add_menu_item(cases[i].item).rect;
    theme::pop_menu_style();
    ImGui::EndChild();
  };
  auto count = painted_in;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (!cases[i].hovered) continue;
    h.move({900, 900});
    h.frame(menu);
    h.move(centre(rows[i]));
    h.frame(menu);
    h.frame(menu);
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const Rect label{{rows[i].min.x + 28, rows[i].min.y + 3}, {rows[i].max.x - 10, rows[i].max.y - 3}};
    EXPECT_GT(count(c.label, label), 0);
    EXPECT_GT(count(*c.background, rows[i]), 0);
  }
  h.move({900, 900});
  h.frame(menu);
  h.frame(menu);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (cases[i].hovered) continue;
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const Rect row = rows[i];
    const Rect label{{row.min.x + 28, row.min.y + 3}, {row.max.x - 10, row.max.y - 3}};
    const Rect slot{{row.min.x + 14 - 6, row.center().y - 6}, {row.min.x + 14 + 6, row.center().y + 6}};
    EXPECT_GT(count(c.label, label), 0) << "the label";
    for (Color32 other : {t.text, t.text_strong, t.accent, t.danger, t.success})
      if (other != c.label) { EXPECT_EQ(count(other, label), 0) << "no other label colour"; }
    for (Color32 fill : {t.accent_wash, t.surface_alt}) EXPECT_EQ(count(fill, row) > 0, c.background == fill) << "background";
    for (Color32 ink : {t.accent, t.text_muted}) EXPECT_EQ(count(ink, slot) > 0, c.slot == ink) << "leading slot";
  }

  // A shortcut: `text_muted`, its right edge 10 in from the row's.
  Rect row;
  auto with_shortcut = [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    ImGui::BeginChild("shortcuts", ImVec2(400, 200));
    theme::menu_style();
    row = theme::add_menu_item({.label = "Open", .shortcut = "Ctrl+O"}).rect;
    theme::pop_menu_style();
    ImGui::EndChild();
  };
  h.frame(with_shortcut);
  h.frame(with_shortcut);
  const float sw = measure_text("Ctrl+O", 11.5f).x;
  EXPECT_GT(count(t.text_muted, {{row.max.x - 10 - sw - 0.5f, row.min.y}, {row.max.x - 10 + 0.5f, row.max.y}}), 0);
  EXPECT_EQ(count(t.text_muted, {{row.max.x - 9.5f, row.min.y}, {row.max.x, row.max.y}}), 0);
  EXPECT_EQ(count(t.text_muted, {{row.min.x + 28, row.min.y}, {row.max.x - 10 - sw - 1, row.max.y}}), 0);
}

// The titles of the bar, laid in a row as the toolbox lays them, stand on the bar's button
// padding: each is its label plus 7 on either side and 3 above and below, the next one 2 further
// on.
TEST(ThemeMenu, BarTitlesStandPaddedInTheirRow) {
  Harness h;
  const std::vector<const char*> titles{"File", "Edit", "View", "Navigation", "Collaboration", "Help"};
  std::vector<Rect> rects(titles.size());
  std::vector<ImVec2> labels(titles.size());
  auto bar = [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    ImGui::GetCurrentWindow()->DC.LayoutType = ImGuiLayoutType_Horizontal;
    theme::menu_bar_style();
    for (std::size_t i = 0; i < titles.size(); ++i) {
      labels[i] = ImGui::CalcTextSize(titles[i]);
      theme::bar_menu(titles[i], [](bool& open) { open = true; });
      rects[i] = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
    }
    theme::pop_menu_bar_style();
    ImGui::GetCurrentWindow()->DC.LayoutType = ImGuiLayoutType_Vertical;
  };
  h.frame(bar);
  h.frame(bar);
  EXPECT_FLOAT_EQ(rects[0].min.x, 20.0f);
  for (std::size_t i = 0; i < titles.size(); ++i) {
    SCOPED_TRACE(titles[i]);
    EXPECT_FLOAT_EQ(rects[i].max.x - rects[i].min.x, labels[i].x + 14);
    EXPECT_FLOAT_EQ(rects[i].max.y - rects[i].min.y, labels[i].y + 6);
    if (i > 0) {
      EXPECT_FLOAT_EQ(rects[i].min.x - rects[i - 1].max.x, 2.0f);
    }
  }
}

// An open title of the menu bar lies on an `accent_wash` plate, under the pointer and while the
// pointer is inside its menu; a closed title that is not hovered has none. The plate is painted
// from the flag the menu's body sets: a body that leaves it unset leaves the title bare once the
// pointer is in the menu.
TEST(ThemeMenu, AnOpenTitleKeepsItsTint) {
  for (const bool body_says_open : {true, false}) {
    SCOPED_TRACE(body_says_open ? "the body sets the flag" : "the body leaves the flag");
    // Ivory White's tint is one the test can find among the vertices (it adds no light).
    Harness h(AppTheme::IvoryWhite);
    const Tokens t = tokens_for(AppTheme::IvoryWhite);
    ASSERT_FALSE(adds_light(t.accent_wash));
    Rect title;
    Rect popup;
    auto bar = [&] {
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      theme::menu_bar_style();
      const bool open = theme::bar_menu("File", [&](bool& menu_open) {
        menu_open = body_says_open;
        theme::add_menu_item(theme::MenuItem{.label = "Open File..."});
        const ImGuiWindow* w = ImGui::GetCurrentWindow();
        popup = {{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}};
      });
      // (taken while the menu is closed: an open menu's window is the last item then)
      if (!open && popup.max.x == 0)
        title = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
                 {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
      theme::pop_menu_bar_style();
    };
    const auto tinted = [&] {
      return testing::vertices_in(t.accent_wash, {title.min.x, title.min.y}, {title.max.x + 1, title.max.y + 1});
    };
    h.move({900, 700});
    h.frame(bar);
    h.frame(bar);
    EXPECT_EQ(tinted(), 0) << "closed and not hovered";
    h.click(centre(title), bar);
    h.frame(bar);
    ASSERT_GT(popup.max.x, 0.0f) << "the menu opened";
    if (body_says_open) {
      EXPECT_GT(tinted(), 0) << "open under the pointer";
    }
    h.move({popup.min.x + 20, popup.max.y - 10});
    h.frame(bar);
    h.frame(bar);
    if (body_says_open) {
      EXPECT_GT(tinted(), 0) << "open, the pointer in its menu";
    } else {
      EXPECT_EQ(tinted(), 0) << "the body did not say its menu is open";
    }
  }
}

// A submenu's row under the pointer, or whose submenu is open, lies on the rows' `surface_alt`
// plate with 6-point corners (many vertices), not the toolkit's square highlight (four).
TEST(ThemeMenu, ASubmenusRowIsHighlightedWithRoundedCorners) {
  Harness h;
  const Tokens t = tokens_for(AppTheme::SonataGold);
  Rect row;
  auto menu = [&] {
    ImGui::BeginChild("menu", ImVec2(300, 200));
    theme::menu_style();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    row = {{at.x, at.y}, {at.x + ImGui::GetContentRegionAvail().x, at.y + 28}};
    if (theme::begin_submenu("Voice Layers")) {
      theme::add_menu_item(theme::MenuItem{.label = "Show All"});
      theme::end_submenu();
    }
    theme::pop_menu_style();
    ImGui::EndChild();
  };
  const auto plate = [&] {
    return testing::vertices_in(t.surface_alt, {row.min.x - 1, row.min.y - 2}, {row.max.x + 1, row.max.y + 2});
  };
  h.move({900, 700});
  h.frame(menu);
  h.frame(menu);
  EXPECT_EQ(plate(), 0) << "no plate away from the pointer";
  h.move(centre(row));
  for (int i = 0; i < 30; ++i) h.frame(menu);  // the toolkit opens a submenu after a short rest
  EXPECT_GT(plate(), 8) << "a rounded plate under the pointer";
}

// A submenu whose title tells its state: a click inside it that changes the title leaves it open
// when it is kept under a key of its own; keyed by its title it would close with the change.
TEST(ThemeMenu, ASubmenuKeptUnderItsKeyStaysOpenWhenItsTitleChanges) {
  struct Case {
    const char* what;
    bool keyed;
    bool stays_open;
  };
  for (const Case c : {Case{"keyed by its title", false, false}, Case{"kept under a key", true, true}}) {
    SCOPED_TRACE(c.what);
    Harness h;
    bool covered = false, open = false;
    Rect row, item;
    auto menu = [&] {
      ImGui::BeginChild("menu", ImVec2(300, 200));
      theme::menu_style();
      const ImVec2 at = ImGui::GetCursorScreenPos();
      row = {{at.x, at.y}, {at.x + ImGui::GetContentRegionAvail().x, at.y + 28}};
      const std::string title = covered ? "Printed Fingerings: Covered" : "Printed Fingerings";
      open = c.keyed ? theme::begin_submenu(title, "Printed Fingerings") : theme::begin_submenu(title);
      if (open) {
        const ImVec2 top = ImGui::GetCursorScreenPos();
        if (theme::add_menu_item(theme::MenuItem{.label = "Hide Left Hand"}).clicked) covered = !covered;
        item = {{top.x, top.y}, {top.x + 100, ImGui::GetCursorScreenPos().y}};
        theme::end_submenu();
      }
      theme::pop_menu_style();
      ImGui::EndChild();
    };
    h.move({900, 700});
    h.frame(menu);
    h.move(centre(row));
    for (int i = 0; i < 30 && !open; ++i) h.frame(menu);  // the toolkit opens a submenu after a short rest
    ASSERT_TRUE(open);
    // Over to the entry, along the row and into the submenu.
    h.move({item.min.x + 5, row.center().y});
    h.frame(menu);
    h.move(centre(item));
    for (int i = 0; i < 3; ++i) h.frame(menu);
    ASSERT_TRUE(open);
    h.click(centre(item), menu);
    EXPECT_TRUE(covered) << "the click took";
    for (int i = 0; i < 3; ++i) h.frame(menu);
    EXPECT_EQ(open, c.stays_open);
  }
}

// A submenu's row takes the menu's width without widening it: a label longer than the room
// before the chevron ends in an ellipsis there.
TEST(ThemeMenu, ALongSubmenuLabelIsCutBeforeTheChevron) {
  Harness h;
  const Tokens t = tokens_for(AppTheme::SonataGold);
  std::optional<float> width;
  Rect row;
  auto menu = [&] {
    ImGui::BeginChild("menu", ImVec2(300, 200));
    theme::menu_style();
    theme::add_menu_item({.label = "Open"});
    const ImVec2 at = ImGui::GetCursorScreenPos();
    row = {{at.x, at.y}, {at.x + ImGui::GetContentRegionAvail().x, at.y + 28}};
    if (theme::begin_submenu("Voice layers of every part in the whole ensemble at once")) theme::end_submenu();
    theme::pop_menu_style();
    width = theme::menu_width();
    ImGui::EndChild();
  };
  h.frame(menu);
  h.frame(menu);
  ASSERT_TRUE(width.has_value());
  EXPECT_FLOAT_EQ(*width, measure_text("Open", 13).x + 28 + 10) << "the submenu leaves the remembered width";
  const float chevron = row.max.x - 12 - 3.5f;
  EXPECT_GT(testing::vertices_in(t.text, {row.min.x + 28, row.min.y}, {chevron, row.max.y}), 20) << "the label";
  EXPECT_EQ(testing::vertices_in(t.text, {chevron - 2, row.min.y}, {row.max.x + 400, row.max.y}), 0)
      << "nothing of the label at or past the chevron";
}

// A submenu's label is drawn in `text` whether or not the pointer is on its row, and in
// `text_faint` in a disabled menu.
TEST(ThemeMenu, ASubmenusLabelKeepsItsOwnColour) {
  Harness h;
  const Tokens t = tokens_for(AppTheme::SonataGold);
  bool disabled = false;
  Rect row;
  auto menu = [&] {
    ImGui::BeginChild("menu", ImVec2(300, 200));
    theme::menu_style();
    if (disabled) ImGui::BeginDisabled();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    row = {{at.x, at.y}, {at.x + ImGui::GetContentRegionAvail().x, at.y + 28}};
    if (theme::begin_submenu("Voice Layers")) theme::end_submenu();
    if (disabled) ImGui::EndDisabled();
    theme::pop_menu_style();
    ImGui::EndChild();
  };
  const auto in_row = [&](theme::Color32 c) {
    return testing::vertices_in(c, {row.min.x, row.min.y}, {row.min.x + 150, row.max.y});
  };
  h.frame(menu);
  h.frame(menu);
  EXPECT_GT(in_row(t.text), 0);
  h.move(centre(row));
  h.frame(menu);
  h.frame(menu);
  EXPECT_GT(in_row(t.text), 0) << "hovered, the label stays in text";
  EXPECT_EQ(in_row(t.text_strong), 0);
  disabled = true;
  h.move({900, 700});
  h.frame(menu);
  h.frame(menu);
  // Faded by the toolkit's disabled scope: the colour's own red, green and blue (to rounding) at a
  // lower alpha.
  const auto rgb_in_row = [&](theme::Color32 c) {
    int n = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        if (v.pos.x >= row.min.x && v.pos.y >= row.min.y && v.pos.x < row.min.x + 150 && v.pos.y < row.max.y) {
          const auto near = [](ImU32 a, int b) { return std::abs(static_cast<int>(a & 0xFF) - b) <= 2; };
          if (near(v.col >> IM_COL32_R_SHIFT, c.r) && near(v.col >> IM_COL32_G_SHIFT, c.g) &&
              near(v.col >> IM_COL32_B_SHIFT, c.b) && (v.col >> IM_COL32_A_SHIFT) < 255)
            ++n;
        }
    return n;
  };
  EXPECT_GT(rgb_in_row(t.text_faint), 0) << "a disabled menu's submenu label is faint";
  EXPECT_EQ(rgb_in_row(t.text), 0);
}

TEST(ThemeEntrance, OpacityFollowsTheStagger) {
  auto [e0, dy0] = theme::entrance_motion(0, 0);
  EXPECT_FLOAT_EQ(e0, 0);
  EXPECT_FLOAT_EQ(dy0, 6);
  auto [e1, dy1] = theme::entrance_motion(0.04 * 3 + 0.14, 3);  // p = 0.5
  EXPECT_FLOAT_EQ(e1, 0.875f);
  EXPECT_FLOAT_EQ(dy1, 0.75f);
  EXPECT_FLOAT_EQ(theme::entrance_motion(0.04 * 2 + 0.28, 2).first, 1);
  EXPECT_FLOAT_EQ(theme::entrance_motion(0.04 * 2 - 0.001, 2).first, 0);
  // In frames: the first frame that draws an entrance sets the origin, block 0 starts invisible
  // (its opacity just above 0, so that its windows still take input, and below half of 1/255, so
  // that every colour rounds to nothing).
  Harness h;
  float alpha0 = -1, alpha_late = -1;
  auto body = [&](float* out) { theme::entrance(0, [&] { *out = ImGui::GetStyle().Alpha; }); };
  h.frame([&] { body(&alpha0); });
  EXPECT_GT(alpha0, 0);
  EXPECT_LT(alpha0 * 255, 0.5f);
  EXPECT_TRUE(repaint_requested());
  for (int i = 0; i < 30; ++i) h.frame([&] { body(&alpha_late); });
  EXPECT_FLOAT_EQ(alpha_late, 1);
}

// An entering block stands exactly (1 - e) x 6 points lower than where it ends: 6 in the first
// frame, and in its place, with no jump, once the motion is over.
TEST(ThemeEntrance, TheBlockRisesSixPointsToWhereItStands) {
  Harness h;
  float y = -1;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 100));
    theme::entrance(0, [&] { y = ImGui::GetCursorScreenPos().y; });
  };
  h.frame(body);
  EXPECT_FLOAT_EQ(y, 106);
  for (int i = 0; i < 30; ++i) h.frame(body);
  EXPECT_FLOAT_EQ(y, 100);
}

// A block waiting for its turn draws nothing that shows: its card's shapes, the toolkit's own
// text, a picture tinted through the theme and its child window's text all have alpha 0. Once
// its motion is over the same block shows (its shadow's outer rings fade to 0 by design).
TEST(ThemeEntrance, AWaitingBlockIsInvisible) {
  Harness h;
  struct Drawn {
    int total = 0, visible = 0;
  };
  Drawn own, child;
  const ImDrawList* child_list = nullptr;
  auto body = [&] {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int before = dl->VtxBuffer.Size;
    theme::entrance(9, [&] {
      theme::card("hero", [&] {
        ImGui::TextUnformatted("Tessaline");
        ImGui::Dummy({68, 68});
        dl->AddImage(reinterpret_cast<ImTextureID>(7), ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), {0, 0},
                     {1, 1}, theme::to_toolkit(theme::kWhite));
        ImGui::BeginChild("tiles", {200, 40}, false);
        ImGui::TextUnformatted("Gymnopedie");
        child_list = ImGui::GetWindowDrawList();
        ImGui::EndChild();
      });
    });
    own = {};
    for (int i = before; i < dl->VtxBuffer.Size; ++i) {
      ++own.total;
      if (dl->VtxBuffer[i].col & IM_COL32_A_MASK) ++own.visible;
    }
  };
  auto count_child = [&] {
    child = {};
    for (const ImDrawVert& v : child_list->VtxBuffer) {
      ++child.total;
      if (v.col & IM_COL32_A_MASK) ++child.visible;
    }
  };
  // The block 9 waits 0.36 s: still at p = 0 in the second frame, where its new child window is
  // drawn for the first time.
  h.frame(body);
  h.frame(body);
  count_child();
  EXPECT_EQ(own.visible, 0) << "of " << own.total;
  EXPECT_EQ(child.visible, 0) << "of " << child.total;
  for (int i = 0; i < 60; ++i) h.frame(body);
  count_child();
  EXPECT_GT(own.visible, own.total / 2) << "of " << own.total;
  EXPECT_GT(child.visible, 0);
}

TEST(ThemeEntrance, AWaitingBlocksWindowStillTakesClicks) {
  // A block late in the stagger is still waiting (opacity 0 by the motion) across the press and
  // the release; a button inside a child window of it is clicked all the same.
  Harness h;
  int clicks = 0;
  float alpha = -1;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    theme::entrance(9, [&] {
      alpha = ImGui::GetStyle().Alpha;
      ImGui::BeginChild("tile", ImVec2(200, 80), true);
      if (ImGui::Button("open", ImVec2(120, 40))) ++clicks;
      ImGui::EndChild();
    });
  };
  h.frame(body);
  h.frame(body);
  h.click({60, 50}, body);
  EXPECT_LT(alpha, 0.02f);  // still waiting for its turn when the click lands
  EXPECT_EQ(clicks, 1);
}

// The body of a content column has the column's width to lay out in, whatever the window's
// width beyond it; the window's own width is back after the column.
TEST(ThemeFrames, AContentColumnsBodyHasTheColumnsWidth) {
  for (float display : {800.0f, 1040.0f + 12, 1600.0f, 2400.0f}) {
    SCOPED_TRACE(display);
    Harness h(AppTheme::SonataGold, {display, 800});
    float outside = 0, inside = 0, after = 0, left = 0;
    h.frame([&] {
      outside = ImGui::GetContentRegionAvail().x;
      theme::content_column([&](int) {
        inside = ImGui::GetContentRegionAvail().x;
        left = ImGui::GetCursorScreenPos().x;
      });
      after = ImGui::GetContentRegionAvail().x;
    });
    const theme::ContentColumn c = theme::content_column_layout(outside);
    EXPECT_FLOAT_EQ(inside, c.column_width);
    EXPECT_FLOAT_EQ(left, ImGui::GetStyle().WindowPadding.x + c.left_gap);
    EXPECT_FLOAT_EQ(after, outside);
  }
}

// The body of a content column begins 24 points below where the column begins, with no item
// spacing added to that gap; what follows the column stands 48 points or more below the body.
TEST(ThemeFrames, AContentColumnLeaves24AboveItsBodyAnd48Below) {
  Harness h(AppTheme::SonataGold, {1280, 800});
  float start = 0, body_top = 0, body_bottom = 0, next = 0;
  h.frame([&] {
    start = ImGui::GetCursorScreenPos().y;
    theme::content_column([&](int) {
      body_top = ImGui::GetCursorScreenPos().y;
      ImGui::Dummy(ImVec2(100, 30));
      body_bottom = ImGui::GetItemRectMax().y;
    });
    next = ImGui::GetCursorScreenPos().y;
  });
  EXPECT_FLOAT_EQ(body_top - start, 24);
  EXPECT_GE(next - body_bottom, 48);
}

// The modal frame of each theme, and what every theme shares: margins 24 across and 20 down, no
// outer margin, corners of 12, a 1-point outline and a shadow 8 points down with no spread.
TEST(ThemeFrames, TheModalFrameOfEachTheme) {
  struct Row {
    AppTheme theme;
    Color32 outline;
    float blur;
    Color32 shadow, fill;
  };
  const Row rows[] = {
      {AppTheme::DarkRosewood, rgba(110, 89, 24, 60), 24, rgba(0, 0, 0, 150), rgba(25, 23, 21, 245)},
      {AppTheme::IvoryWhite, rgba(41, 41, 43, 60), 20, rgba(0, 0, 0, 50), rgba(253, 253, 253, 250)},
      {AppTheme::SonataGold, rgba(75, 40, 7, 60), 20, rgba(0, 0, 0, 50), rgba(248, 243, 235, 250)},
      {AppTheme::Spruce, rgba(75, 40, 7, 60), 20, rgba(0, 0, 0, 50), rgba(248, 243, 234, 250)},
      {AppTheme::Nocturn, rgba(9, 51, 101, 60), 20, rgba(0, 0, 0, 50), rgba(246, 249, 253, 250)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(theme_index(r.theme));
    const WindowFrame f = modal_frame_for(r.theme);
    EXPECT_EQ(f.outline.color, r.outline);
    EXPECT_FLOAT_EQ(f.outline.width, 1);
    EXPECT_FLOAT_EQ(f.shadow_blur, r.blur);
    EXPECT_EQ(f.shadow_color, r.shadow);
    EXPECT_EQ(f.fill, r.fill);
    EXPECT_EQ((std::array<float, 5>{f.margin_left, f.margin_right, f.margin_top, f.margin_bottom, f.outer_margin}),
              (std::array<float, 5>{24, 24, 20, 20, 0}));
    EXPECT_FLOAT_EQ(f.rounding, 12);
    EXPECT_EQ(f.shadow_offset, (Vec2{0, 8}));
    EXPECT_FLOAT_EQ(f.shadow_spread, 0);
  }
}

// A side window in the modal frame shows the frame once, as stored: its fill laid once (as many
// vertices of the fill's colour as the same frame painted alone), and its translucent outline with
// its stored bytes on the premultiplied blend (in every theme the fill or the outline adds light),
// never as the toolkit's window border, which takes unmultiplied colours and clamps them dim.
TEST(ThemeFrames, ASideWindowShowsTheModalFrameOnceAsStored) {
  for (const AppTheme th : {AppTheme::DarkRosewood, AppTheme::IvoryWhite, AppTheme::SonataGold, AppTheme::Spruce,
                            AppTheme::Nocturn}) {
    SCOPED_TRACE(theme_index(th));
    Harness h(th);
    const WindowFrame f = modal_frame_for(th);
    ASSERT_TRUE(adds_light(f.fill) || adds_light(f.outline.color));
    const ImVec2 at{100, 100}, size{240, 120}, alone{500, 400};
    const ImDrawList* framed = nullptr;
    for (int i = 0; i < 2; ++i)
      h.frame([&] {
        ImGui::SetNextWindowPos(at);
        ImGui::SetNextWindowSize(size);
        push_side_frame(f, {f.margin_left, f.margin_top});
        ImGui::Begin("##side_framed", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        pop_side_frame();
        paint_window_frame({{at.x, at.y}, {at.x + size.x, at.y + size.y}}, f);
        framed = ImGui::GetWindowDrawList();
        ImGui::End();
        paint(ImGui::GetForegroundDrawList(),
              RectShape{{{alone.x, alone.y}, {alone.x + size.x, alone.y + size.y}}, f.rounding, f.fill, f.outline});
      });
    ASSERT_NE(framed, nullptr);
    // The fill in either form the toolkit may be handed.
    const Color32 c = f.fill;
    const auto is_fill = [&](ImU32 col) { return col == IM_COL32(c.r, c.g, c.b, c.a) || col == to_toolkit(c); };
    int fill_framed = 0, fill_alone = 0;
    for (const ImDrawVert& v : framed->VtxBuffer) fill_framed += is_fill(v.col);
    for (const ImDrawVert& v : ImGui::GetForegroundDrawList()->VtxBuffer) fill_alone += is_fill(v.col);
    EXPECT_GT(fill_alone, 0);
    EXPECT_EQ(fill_framed, fill_alone) << "the fill laid once";
    const Color32 o = f.outline.color;
    const auto in_window = [&](ImVec2 p) {
      return p.x >= at.x - 1 && p.y >= at.y - 1 && p.x <= at.x + size.x + 1 && p.y <= at.y + size.y + 1;
    };
    const auto stored = ::client::testing::count_by_blend(ImGui::GetDrawData(), IM_COL32(o.r, o.g, o.b, o.a), in_window);
    EXPECT_GT(stored.premultiplied, 0) << "the outline's stored bytes on the premultiplied blend";
    EXPECT_EQ(stored.plain, 0);
    const auto handed = ::client::testing::count_by_blend(ImGui::GetDrawData(), to_toolkit(o), in_window);
    EXPECT_EQ(handed.plain + handed.premultiplied, 0) << "no window border in the outline's toolkit colour";
  }
}

// The style functions set the visuals of a region's fields over its base visuals: the field's
// background, its outlines idle, hovered, pressed and being edited, and its corners (12, or 6 for
// the library's), leaving the region's selection fill as it was.
TEST(ThemeFrames, TheStyleFunctionsSetTheFieldVisualsOfTheirRegion) {
  for (AppTheme th : {AppTheme::DarkRosewood, AppTheme::SonataGold, AppTheme::Spruce, AppTheme::Nocturn}) {
    SCOPED_TRACE(theme_index(th));
    Harness h(th);
    const Tokens t = tokens_for(th);
    FieldRegion ui = base_field_region();
    const FieldStyle base = ui.visuals;
    EXPECT_FLOAT_EQ(base.rounding, 6);
    EXPECT_EQ(base.idle, widget_look(th, WidgetState::Idle).outline);
    style_fields(ui);
    const FieldStyle f = ui.visuals;
    EXPECT_EQ(f.background, t.field);
    EXPECT_EQ(f.idle, t.border);
    EXPECT_EQ(f.hovered, t.accent);
    EXPECT_EQ(f.pressed, t.accent_bright);
    EXPECT_EQ(f.selection_outline, t.accent);
    EXPECT_FLOAT_EQ(f.rounding, 12);
    EXPECT_EQ(f.selection, base.selection);
    FieldRegion library = base_field_region();
    style_library_fields(library);
    FieldStyle expected = f;
    expected.rounding = 6;
    const FieldStyle& l = library.visuals;
    EXPECT_EQ((std::array<Color32, 6>{l.background, l.idle, l.hovered, l.pressed, l.selection_outline, l.selection}),
              (std::array<Color32, 6>{expected.background, expected.idle, expected.hovered, expected.pressed,
                                      expected.selection_outline, expected.selection}));
    EXPECT_FLOAT_EQ(l.rounding, 6);
    EXPECT_FLOAT_EQ(fields_styled_by(style_fields).rounding, 12);
  }
}

// The corners of what was drawn with the texture `texture` in the last frame (none when nothing
// was).
std::optional<Rect> drawn_with(ImTextureID texture) {
  std::optional<Rect> r;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.TextureId != texture) continue;
      for (unsigned i = 0; i < cmd.ElemCount; ++i) {
        const ImVec2 p = list->VtxBuffer[list->IdxBuffer[cmd.IdxOffset + i] + cmd.VtxOffset].pos;
        if (!r) r = Rect{{p.x, p.y}, {p.x, p.y}};
        r->min = {std::min(r->min.x, p.x), std::min(r->min.y, p.y)};
        r->max = {std::max(r->max.x, p.x), std::max(r->max.y, p.y)};
      }
    }
  }
  return r;
}

// A sign-in provider's button is 320 by 44 in its look. Without a texture its label is centred
// alone; with one, the label and a slot of 27 (a 17-point picture and a gap of 10) are centred
// together, the picture's top 9.5 above the middle.
TEST(ThemeFrames, AProviderButtonCentresItsLabelWithTheIconsSlot) {
  Harness h;
  const ImTextureID logo = reinterpret_cast<ImTextureID>(7);
  Response google, apple;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(40, 40));
    google = provider_button(std::nullopt, "Continue with Google", google_provider_style());
    ImGui::SetCursorScreenPos(ImVec2(40, 120));
    apple = provider_button(7, "Sign in with Apple", apple_provider_style());
  };
  h.move({900, 700});
  h.frame(body);
  h.frame(body);
  EXPECT_EQ(google.rect, (Rect{{40, 40}, {360, 84}}));
  EXPECT_EQ(apple.rect, (Rect{{40, 120}, {360, 164}}));
  for (auto [style, fill] : {std::pair{google_provider_style(), rgb(20, 17, 16)}, std::pair{apple_provider_style(), rgb(38, 26, 14)}}) {
    EXPECT_EQ(style.fill, fill);
    EXPECT_EQ(style.text_color, rgb(237, 228, 214));
    EXPECT_EQ(style.outline, rgb(90, 74, 56));
    EXPECT_FLOAT_EQ(style.size, 15);
  }
  EXPECT_GT(testing::vertices_in(rgb(20, 17, 16), {40, 40}, {361, 85}), 0) << "Google's fill at rest";
  EXPECT_GT(testing::vertices_in(rgb(38, 26, 14), {40, 120}, {361, 165}), 0) << "Apple's fill at rest";
  const std::optional<Rect> icon = drawn_with(logo);
  ASSERT_TRUE(icon);
  const float label = text_size({"Sign in with Apple", 15, rgb(237, 228, 214)}).x;
  EXPECT_NEAR(icon->min.x, 200 - (27 + label) / 2, 0.01);
  EXPECT_NEAR(icon->min.y, 142 - 9.5f, 0.01);
  EXPECT_NEAR(icon->width(), 17, 0.01);
  EXPECT_NEAR(icon->height(), 17, 0.01);
  // Google's button draws no picture: its label alone takes the middle.
  h.frame([&] {
    ImGui::SetCursorScreenPos(ImVec2(40, 40));
    provider_button(std::nullopt, "Continue with Google", google_provider_style());
  });
  EXPECT_FALSE(drawn_with(logo));
}

// The round icon button: a disc of its size in the theme's fill with a 1-point outline, the icon
// painted in the square shrunk by 0.29 of the size; hovering swaps fill, outline and icon colour at
// once (no fade) and shows the pointing hand.
namespace icon_button_probe {
Rect box;
Color32 ink;
int calls = 0;
void paint(Shapes&, Rect b, Color32 c) {
  box = b;
  ink = c;
  ++calls;
}
}  // namespace icon_button_probe

TEST(ThemeIcons, AnIconButtonTakesItsThemesLooksAtRestAndHovered) {
  struct Look {
    AppTheme theme;
    Color32 fill, fill_hovered, outline, outline_hovered, icon_hovered;
  };
  const Look looks[] = {
      {AppTheme::DarkRosewood, rgb(20, 17, 16), rgb(20, 17, 16), rgb(46, 39, 33), rgb(90, 74, 56), rgb(232, 182, 101)},
      {AppTheme::IvoryWhite, rgb(255, 255, 255), rgb(234, 234, 237), rgb(210, 210, 215), rgb(86, 86, 90), rgb(86, 86, 90)},
      {AppTheme::SonataGold, rgb(250, 245, 237), rgb(239, 230, 216), rgb(216, 200, 176), rgb(148, 85, 23),
       rgb(148, 85, 23)},
      {AppTheme::Spruce, rgb(250, 245, 237), rgb(239, 230, 216), rgb(216, 200, 176), rgb(148, 85, 23), rgb(148, 85, 23)},
      {AppTheme::Nocturn, rgb(248, 251, 255), rgb(232, 240, 248), rgb(204, 218, 234), rgb(28, 105, 196),
       rgb(28, 105, 196)},
  };
  const Color32 ink = rgb(1, 2, 3);
  for (const Look& look : looks) {
    Harness h(look.theme, {400, 300});
    Response r;
    auto body = [&] {
      ImGui::SetCursorScreenPos(ImVec2(100, 100));
      r = icon_button_sized(icon_button_probe::paint, ink, 34);
    };
    const std::string name(app_theme_name(look.theme));
    h.move({300, 250});
    h.frame(body);
    h.frame(body);
    EXPECT_EQ(r.rect, (Rect{{100, 100}, {134, 134}})) << name;
    const float inset = 0.29f * 34;
    EXPECT_NEAR(icon_button_probe::box.min.x, 100 + inset, 1e-4) << name;
    EXPECT_NEAR(icon_button_probe::box.width(), 34 - 2 * inset, 1e-4) << name << ": a box of 14.28";
    EXPECT_NEAR(icon_button_probe::box.height(), 34 - 2 * inset, 1e-4) << name;
    EXPECT_EQ(icon_button_probe::ink, ink) << name << ": the icon in the given ink at rest";
    EXPECT_GT(testing::vertices_in(look.fill, {100, 100}, {135, 135}), 0) << name << ": the fill at rest";
    EXPECT_GT(testing::vertices_in(look.outline, {99, 99}, {136, 136}), 0) << name << ": the outline at rest";
    EXPECT_NE(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand) << name;
    h.move({117, 117});
    h.frame(body);
    h.frame(body);
    ASSERT_TRUE(r.hovered) << name;
    EXPECT_EQ(icon_button_probe::ink, look.icon_hovered) << name << ": the icon's hover colour";
    EXPECT_GT(testing::vertices_in(look.fill_hovered, {100, 100}, {135, 135}), 0) << name << ": the hovered fill";
    EXPECT_GT(testing::vertices_in(look.outline_hovered, {99, 99}, {136, 136}), 0) << name << ": the hovered outline";
    if (look.outline_hovered != look.outline) {
      EXPECT_EQ(testing::vertices_in(look.outline, {99, 99}, {136, 136}), 0) << name << ": no fade between the two";
    }
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand) << name;
  }
}

// Two modals shown in one frame with different shields: each shield is a layer of its own, dimming
// the whole screen in black at alpha 160, the one shown later on top, and both beneath the
// floating window of the modal.
TEST(ThemeFrames, TwoShieldsInOneFrameAreTwoLayersTheLaterOnTop) {
  Harness h({AppTheme::SonataGold}, {800, 600});
  auto body = [&] {
    shield("first_modal_shield");
    shield("second_modal_shield");
    begin_modal_window("second_modal", {200, 100});
    end_modal();
  };
  h.frame(body);
  h.frame(body);
  const ImVector<ImGuiWindow*>& order = GImGui->Windows;
  auto at = [&](const char* name) {
    const ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w ? static_cast<int>(order.index_from_ptr(order.find(const_cast<ImGuiWindow*>(w)))) : -1;
  };
  ASSERT_GE(at("first_modal_shield"), 0);
  EXPECT_LT(at("first_modal_shield"), at("second_modal_shield"));
  EXPECT_LT(at("second_modal_shield"), at("second_modal"));
  for (const char* name : {"first_modal_shield", "second_modal_shield"}) {
    const ImGuiWindow* w = ImGui::FindWindowByName(name);
    const ImU32 dim = to_toolkit(rgba(0, 0, 0, 160));
    EXPECT_TRUE(std::any_of(w->DrawList->VtxBuffer.begin(), w->DrawList->VtxBuffer.end(),
                            [&](const ImDrawVert& v) { return v.col == dim; }))
        << name;
    EXPECT_EQ((std::array<float, 4>{w->Pos.x, w->Pos.y, w->Size.x, w->Size.y}), (std::array<float, 4>{0, 0, 800, 600}))
        << name;
  }
}

// A field being edited is outlined in the fields' selection outline (`accent`), not in the
// pressed outline (`accent_bright`); idle, in `border`.
TEST(ThemeFields, AFieldBeingEditedTakesTheSelectionOutline) {
  for (AppTheme th : {AppTheme::SonataGold, AppTheme::Nocturn, AppTheme::IvoryWhite}) {
    SCOPED_TRACE(theme_index(th));
    const Tokens t = tokens_for(th);
    Harness h(th);
    std::string text = "Andante";
    theme::Response r;
    auto body = [&] {
      ImGui::SetCursorScreenPos(ImVec2(40, 40));
      r = theme::sized_field(theme::FontId{15, Family::Proportional}, theme::FieldEditor{"##edited", text, ""}, theme::style_fields, 300, 44, 12);
    };
    h.move({600, 600});
    h.frame(body);
    const ImVec2 lo{r.rect.min.x - 1, r.rect.min.y - 1}, hi{r.rect.max.x + 1, r.rect.max.y + 1};
    EXPECT_GT(testing::vertices_in(t.border, lo, hi), 0) << "idle";
    EXPECT_EQ(testing::vertices_in(t.accent, lo, hi), 0) << "idle";
    h.click(centre(r.rect), body);
    h.move({600, 600});
    h.frame(body);
    EXPECT_GT(testing::vertices_in(t.accent, lo, hi), 0) << "being edited";
    EXPECT_EQ(testing::vertices_in(t.accent_bright, lo, hi), 0) << "being edited";
  }
}

// The apple picture goes to the texture store once, whichever windows draw the Apple button, and
// every window gets the same texture back.
TEST(ThemeFrames, TheAppleLogoIsUploadedOnceWhicheverWindowDrawsIt) {
  Harness h;
  int uploads = 0;
  const theme::PictureUpload upload = [&](const std::string& name, std::uint32_t w, std::uint32_t hh,
                                            std::vector<std::uint8_t> rgba, bool linear) {
    ++uploads;
    EXPECT_EQ(name, "zorv_apple_logo");
    EXPECT_EQ(w, 128u);
    EXPECT_EQ(hh, 128u);
    EXPECT_EQ(rgba.size(), 128u * 128u * 4u);
    EXPECT_TRUE(linear);
    return std::optional<std::uint64_t>(7);
  };
  std::optional<std::uint64_t> here, there;
  for (int i = 0; i < 3; ++i)
    h.frame([&] {
      here = theme::apple_logo(upload);
      ImGui::Begin("sign_in_elsewhere", nullptr, ImGuiWindowFlags_NoSavedSettings);
      there = theme::apple_logo(upload);
      ImGui::End();
    });
  EXPECT_EQ(uploads, 1);
  EXPECT_EQ(here, std::optional<std::uint64_t>(7));
  EXPECT_EQ(there, std::optional<std::uint64_t>(7));
}

TEST(ThemeFrames, ShieldSwallowsClicksBeneath) {
  Harness h;
  bool clicked_beneath = false;
  bool show = true;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(10, 10));
    if (ImGui::Button("beneath", ImVec2(100, 40))) clicked_beneath = true;
    if (show) theme::shield("test_modal_shield");
  };
  h.frame(body);
  h.click({50, 30}, body);
  EXPECT_FALSE(clicked_beneath);
  show = false;
  h.frame(body);
  h.click({50, 30}, body);
  EXPECT_TRUE(clicked_beneath);
}

// Where a window lies in the toolkit's one order of windows (for drawing and the pointer alike):
// its index, or -1 when it is not there.
int order_of(const char* name) {
  const ImGuiWindow* w = ImGui::FindWindowByName(name);
  const ImVector<ImGuiWindow*>& all = ImGui::GetCurrentContext()->Windows;
  for (int i = 0; i < all.Size; ++i)
    if (all[i] == w) return i;
  return -1;
}

// The shield lies above the board (the harness's window, which a click never lifts) and beneath
// every floating window: a card shown before it in the frame, raised or not, stays above it
// undimmed and takes clicks; the dialog drawn after it lies above it too. A second shield shown
// later lies on top of the first, beneath the same windows; a click on a shield lifts it over none.
TEST(ThemeFrames, TheShieldLiesBeneathEveryFloatingWindow) {
  Harness h;
  bool clicked_card = false, clicked_search = false, clicked_beneath = false;
  bool second = false;
  auto floating = [](const char* name, ImVec2 at, bool raise, bool& clicked) {
    ImGui::SetNextWindowPos(at);
    ImGui::SetNextWindowSize(ImVec2(160, 80));
    ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    if (raise) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    if (ImGui::Button("press", ImVec2(100, 40))) clicked = true;
    ImGui::End();
  };
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(10, 10));
    if (ImGui::Button("beneath", ImVec2(100, 40))) clicked_beneath = true;
    floating("search", {300, 10}, false, clicked_search);
    floating("card", {600, 10}, true, clicked_card);
    theme::shield("first_modal_shield");
    if (second) theme::shield("second_modal_shield");
    ImGui::SetNextWindowPos(ImVec2(500, 400));
    ImGui::SetNextWindowSize(ImVec2(200, 100));
    ImGui::Begin("dialog", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGui::End();
  };
  for (const bool two : {false, true}) {
    second = two;
    h.frame(body);
    h.frame(body);
    const int shield = order_of("first_modal_shield");
    EXPECT_LT(order_of("harness"), shield);
    for (const char* above : {"search", "card", "dialog"}) EXPECT_GT(order_of(above), shield) << above;
    if (two) {
      const int later = order_of("second_modal_shield");
      EXPECT_GT(later, shield) << "the shield shown later lies on top";
      for (const char* above : {"search", "card", "dialog"}) EXPECT_GT(order_of(above), later) << above;
    }
    clicked_card = clicked_search = clicked_beneath = false;
    h.click({350, 30}, body);
    h.click({650, 30}, body);
    h.click({50, 30}, body);
    EXPECT_TRUE(clicked_search) << "a floating window over the shield takes its clicks";
    EXPECT_TRUE(clicked_card);
    EXPECT_FALSE(clicked_beneath);
    // The press on the shield itself, in the frame it lands: still beneath the dialog.
    h.move({50, 300});
    h.press(true);
    h.frame(body);
    EXPECT_LT(order_of("first_modal_shield"), order_of("dialog"));
    EXPECT_LT(order_of("first_modal_shield"), order_of("search"));
    h.press(false);
    h.frame(body);
  }
}

TEST(ThemeColourPicker, SwatchesOpenExclusivelyAndEscapeKeepsTheColour) {
  Harness h;
  Color32 a = rgba(74, 42, 11, 128), b = rgb(1, 2, 3);
  Rect ra, rb;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(40, 40));
    theme::color_picker_button("any_colour", a, theme::AlphaMode::Editable);
    ra = {{40, 40}, {66, 58}};
    ImGui::SetCursorScreenPos(ImVec2(400, 40));
    theme::color_picker_button("other_colour", b, theme::AlphaMode::Opaque);
    rb = {{400, 40}, {426, 58}};
  };
  h.frame(body);
  EXPECT_FALSE(theme::open_popup().has_value());
  h.click(centre(ra), body);
  auto first = theme::open_popup();
  ASSERT_TRUE(first.has_value());
  h.click(centre(rb), body);
  ASSERT_TRUE(theme::open_popup().has_value());
  EXPECT_NE(theme::open_popup(), first);  // opening one closes the other
  h.tap(ImGuiKey_Escape, body);
  EXPECT_FALSE(theme::open_popup().has_value());
  EXPECT_EQ(a, rgba(74, 42, 11, 128));
  EXPECT_EQ(b, rgb(1, 2, 3));
}

// The swatch, 26 by 18: the colour made opaque, inset by 2 with corners of 3, and an outline inset
// by 1 with corners of 4, 1 point in `border` at rest and 2 points in `accent` while hovered or
// open. Each is checked against the same shape painted 200 points to the right.
TEST(ThemeColourPicker, TheSwatchShowsTheColourOpaqueAndItsOutlineByState) {
  Harness h;
  const Tokens t = tokens();
  Color32 c = rgba(74, 42, 11, 128);  // half transparent
  const Rect swatch{{40, 40}, {66, 58}};
  struct Drawn {
    std::vector<std::pair<float, float>> swatch, reference;
  };
  // The vertices of colour `col` around the swatch and around its reference, the reference's moved
  // back by 200.
  auto vertices = [&](Color32 col) {
    Drawn d;
    const ImU32 want = to_toolkit(col);
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
        if (v.col != want || v.pos.y < 36 || v.pos.y > 62) continue;
        // To a hundredth of a point: the reference's x went out by 200 and back.
        auto at = [](float x, float y) { return std::pair{std::round(x * 100) / 100, std::round(y * 100) / 100}; };
        if (v.pos.x > 36 && v.pos.x < 70) d.swatch.push_back(at(v.pos.x, v.pos.y));
        if (v.pos.x > 236 && v.pos.x < 270) d.reference.push_back(at(v.pos.x - 200, v.pos.y));
      }
    std::sort(d.swatch.begin(), d.swatch.end());
    std::sort(d.reference.begin(), d.reference.end());
    return d;
  };
  Stroke reference_outline{1, t.border};
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(40, 40));
    theme::color_picker_button("any_colour", c, theme::AlphaMode::Editable);
    const Rect r = swatch.translate({200, 0});
    paint(ImGui::GetWindowDrawList(), RectShape{r.shrink(2), 3, rgb(74, 42, 11), {}});
    paint(ImGui::GetWindowDrawList(), RectShape{r.shrink(1), 4, kTransparent, reference_outline});
  };
  h.move({300, 300});
  h.frame(body);
  h.frame(body);
  const Drawn fill = vertices(rgb(74, 42, 11));
  ASSERT_FALSE(fill.reference.empty());
  EXPECT_EQ(fill.swatch, fill.reference) << "the colour shown opaque, inset by 2, corners of 3";
  const Drawn rest = vertices(t.border);
  ASSERT_FALSE(rest.reference.empty());
  EXPECT_EQ(rest.swatch, rest.reference) << "1 point of border at rest";
  // Hovered, and then open (the pointer away again): 2 points of accent.
  reference_outline = {2, t.accent};
  h.move(centre(swatch));
  h.frame(body);
  h.frame(body);
  const Drawn hovered = vertices(t.accent);
  ASSERT_FALSE(hovered.reference.empty());
  EXPECT_EQ(hovered.swatch, hovered.reference) << "2 points of accent while hovered";
  h.click(centre(swatch), body);
  ASSERT_TRUE(theme::open_popup().has_value());
  h.move({300, 300});
  h.frame(body);
  const Drawn open = vertices(t.accent);
  EXPECT_EQ(open.swatch, open.reference) << "2 points of accent while open";
  EXPECT_EQ(c, rgba(74, 42, 11, 128)) << "the stored colour keeps its alpha";
  // The header's code is the stored red, green and blue, whatever the alpha.
  EXPECT_EQ(to_hex(rgba(148, 85, 23, 40)), "#945517");
  EXPECT_EQ(to_hex(rgb(148, 85, 23)), "#945517");
}

// A popup is open only while its button is drawn: a frame without it closes the popup, which the
// same button drawn again later does not show unasked.
TEST(ThemeColourPicker, APopupWhoseButtonIsNotDrawnCloses) {
  Harness h;
  Color32 c = rgb(148, 85, 23);
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(40, 40));
    theme::color_picker_button("any_colour", c, theme::AlphaMode::Editable);
  };
  h.frame(body);
  h.click({53, 49}, body);
  h.frame(body);
  ASSERT_TRUE(theme::open_popup().has_value());
  EXPECT_TRUE(theme::any_popup_open());
  h.frame([] {});
  h.frame(body);
  EXPECT_FALSE(theme::open_popup().has_value());
}

// A click anywhere but on the swatch closes the popup, a click in the picker too (its change is
// taken first); a drag in the picker is no click and leaves it open, changing the colour as it goes.
TEST(ThemeColourPicker, AClickInThePopupTakesItsChangeAndClosesItADragKeepsItOpen) {
  Harness h;
  Color32 c = rgb(148, 85, 23);
  bool changed = false;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(40, 40));
    changed = theme::color_picker_button("any_colour", c, theme::AlphaMode::Editable) || changed;
  };
  const ImVec2 swatch{53, 49};
  auto square_point = [](float dx) {
    const ImGuiWindow* w = ImGui::FindWindowByName("##colour_popup");
    EXPECT_NE(w, nullptr);
    return w ? ImVec2(w->Pos.x + 6 + dx, w->Pos.y + 110) : ImVec2(0, 0);
  };
  h.frame(body);

  // A click in the picker's square.
  h.click(swatch, body);
  ASSERT_TRUE(theme::open_popup().has_value());
  h.frame(body);
  const Color32 before = c;
  h.click(square_point(40), body);
  EXPECT_TRUE(changed);
  EXPECT_NE(c, before);
  EXPECT_FALSE(theme::open_popup().has_value());

  // A drag across the square: a change on the way, and the popup stays.
  h.click(swatch, body);
  ASSERT_TRUE(theme::open_popup().has_value());
  h.frame(body);
  const ImVec2 from = square_point(20);
  h.move(from);
  h.press(true);
  h.frame(body);
  Color32 last = c;
  int changes = 0;
  for (int i = 1; i <= 6; ++i) {
    h.move(ImVec2(from.x + 12.0f * float(i), from.y - 4.0f * float(i)));
    h.frame(body);
    if (!(c == last)) ++changes;
    last = c;
    EXPECT_TRUE(theme::open_popup().has_value()) << i;
  }
  h.press(false);
  h.frame(body);
  EXPECT_GE(changes, 5);
  EXPECT_TRUE(theme::open_popup().has_value());

  // A click outside both closes it and changes nothing.
  const Color32 kept = c;
  h.click(ImVec2(700, 500), body);
  EXPECT_FALSE(theme::open_popup().has_value());
  EXPECT_EQ(c, kept);
}

// The picker's style: the library fields' field background and editing outline, the picker's
// own type, spacing, sizes and window, and a look for still, idle, hovered and pressed widgets.
TEST(ThemeColourPicker, TheStyleIsTheLibraryFieldsWithThePickersOwnLooks) {
  for (AppTheme th : {AppTheme::DarkRosewood, AppTheme::IvoryWhite, AppTheme::SonataGold, AppTheme::Spruce,
                      AppTheme::Nocturn}) {
    Harness h(th);
    const Tokens t = tokens_for(th);
    theme::PickerStyle s;
    h.frame([&] { s = theme::picker_style_for_theme(); });
    SCOPED_TRACE(static_cast<int>(th));
    EXPECT_EQ(s.field_background, t.field);
    EXPECT_EQ(s.selection_outline, (Stroke{1, t.accent}));
    EXPECT_EQ((std::vector<float>{s.body_size, s.monospace_size, s.small_size, s.slider_width, s.window_margin,
                                  s.window_rounding}),
              (std::vector<float>{12, 12, 10.5f, 150, 12, 24}));
    EXPECT_EQ(s.item_spacing, (Vec2{6, 6}));
    EXPECT_EQ(s.button_padding, (Vec2{6, 3}));
    EXPECT_EQ(s.interact_size, (Vec2{28, 22}));
    EXPECT_EQ(s.window_fill, t.surface);
    EXPECT_EQ(s.window_outline, (Stroke{1, t.border}));
    EXPECT_EQ(s.still.fill, t.surface);
    EXPECT_EQ(s.still.outline, (Stroke{1, t.border}));
    EXPECT_EQ(s.still.text, t.text_muted);
    EXPECT_EQ(s.idle, (theme::PickerLook{t.field, {1, t.border}, t.text, 4}));
    EXPECT_EQ(s.hovered, (theme::PickerLook{t.surface_alt, {1, t.accent}, t.text_strong, 4}));
    EXPECT_EQ(s.pressed, (theme::PickerLook{t.surface_alt, {1.5f, t.accent}, t.text_strong, 4}));
  }
}

// One picker under its style, at (40, 40).
struct OnePicker {
  Harness h{AppTheme::DarkRosewood};
  float rgba[4] = {100 / 255.0f, 0.5f, 0.25f, 1};
  bool changed = false;
  theme::AlphaMode alpha = theme::AlphaMode::Editable;
  float bars = 0, inner = 0;  // the style's frame height and inner spacing, as the picker saw them
  std::function<void()> body = [this] {
    ImGui::SetCursorScreenPos(ImVec2(40, 40));
    theme::style_color_picker_popup();
    bars = ImGui::GetFrameHeight();
    inner = ImGui::GetStyle().ItemInnerSpacing.x;
    if (theme::color_picker("p", rgba, alpha)) changed = true;
    theme::pop_color_picker_popup_style();
  };
  explicit OnePicker(theme::AlphaMode a = theme::AlphaMode::Editable) : alpha(a) { h.frame(body); }
  std::array<int, 4> bytes() const {
    std::array<int, 4> b{};
    for (int i = 0; i < 4; ++i) b[i] = static_cast<int>(std::lround(rgba[i] * 255));
    return b;
  }
};

// The picker is the toolkit's own colour picker, as wide as the style's slider (150): its
// saturation and value square starts at the picker's corner, white at its top left and black
// along its foot; with the alpha editable it has an alpha bar, opaque it has none.
TEST(ThemeColourPicker, ThePickerIsTheToolkitsOwnAtTheSlidersWidth) {
  struct Case {
    const char* what;
    ImVec2 at;                // from the picker's corner
    std::array<int, 3> want;  // red, green, blue
  };
  OnePicker p;
  const float bars = p.bars, inner = p.inner;
  ASSERT_GT(bars, 0);
  const float square = 150 - 2 * (bars + inner);
  for (const Case& c : {Case{"top left: no saturation, full value", {0.5f, 0.5f}, {255, 255, 255}},
                        Case{"bottom left: no value", {0.5f, square - 0.5f}, {0, 0, 0}}}) {
    SCOPED_TRACE(c.what);
    p.h.click({40 + c.at.x, 40 + c.at.y}, p.body);
    const auto b = p.bytes();
    // A point of the square is about a hundredth of its range.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], c.want[i], 8) << i;
    EXPECT_TRUE(p.changed);
  }
  // The alpha bar beside the hue bar, right of the square: pressed halfway down, the alpha is half.
  const float alpha_x = 40 + square + inner + bars + inner + bars / 2;
  p.h.click({alpha_x, 40 + square / 2}, p.body);
  EXPECT_NEAR(p.bytes()[3], 128, 4);

  OnePicker opaque(theme::AlphaMode::Opaque);
  opaque.h.click({alpha_x, 40 + square / 2}, opaque.body);
  EXPECT_EQ(opaque.bytes()[3], 255) << "no alpha bar: the alpha stays";
}

// The toolkit's picker takes the picker style's colours: its value fields in `field` with the
// palette's `text`, `surface_alt` under the pointer.
TEST(ThemeColourPicker, ThePickersFieldsTakeTheStylesLookByState) {
  OnePicker p;
  const Tokens t = tokens_for(AppTheme::DarkRosewood);
  const float bars = p.bars;
  const float square = 150 - 2 * (bars + p.inner);
  const ImVec2 lo{40, 40 + square}, hi{40 + 150, 40 + square + 2 * bars + 12};
  p.h.move({5, 5});
  p.h.frame(p.body);
  EXPECT_GT(testing::vertices_in(t.field, lo, hi), 0) << "the fields at rest in `field`";
  EXPECT_GT(testing::vertices_in(t.text, lo, hi), 0) << "their values in `text`";
  EXPECT_EQ(testing::vertices_in(t.surface_alt, lo, hi), 0);
  p.h.move({48, 40 + square + 6 + bars / 2});
  p.h.frame(p.body);
  p.h.frame(p.body);
  EXPECT_GT(testing::vertices_in(t.surface_alt, lo, hi), 0) << "hovered: `surface_alt`";
  EXPECT_FALSE(p.changed) << "looking changes nothing";
}

// The any-colour button at (40, 40) clicked, and the frame after: its popup window, if open.
const ImGuiWindow* open_any_colour_popup(Harness& h, Color32& c) {
  auto body = [&c] {
    ImGui::SetCursorScreenPos(ImVec2(40, 40));
    theme::color_picker_button("any_colour", c, theme::AlphaMode::Editable);
  };
  h.frame(body);
  h.click({53, 49}, body);
  h.frame(body);
  return ImGui::FindWindowByName("##colour_popup");
}

// The any-colour button's popup holds the picker, whose fields take the palette's colours (not
// the base style's label colour, which differs from them under Dark Rosewood).
TEST(ThemeColourPicker, ThePopupHoldsThePickerInThePalettesColours) {
  Harness h(AppTheme::DarkRosewood);
  const Tokens t = tokens_for(AppTheme::DarkRosewood);
  ASSERT_NE(t.text, label_text(AppTheme::DarkRosewood));
  Color32 c = rgb(148, 85, 23);
  const ImGuiWindow* popup = open_any_colour_popup(h, c);
  ASSERT_NE(popup, nullptr);
  const ImVec2 lo = popup->Pos, hi{popup->Pos.x + popup->Size.x, popup->Pos.y + popup->Size.y};
  EXPECT_GT(testing::vertices_in(t.text, lo, hi), 0) << "the fields' numbers in `text`";
  EXPECT_EQ(testing::vertices_in(label_text(AppTheme::DarkRosewood), lo, hi), 0);
  EXPECT_GE(popup->Size.x, 210 + 2 * 6);
  EXPECT_EQ(c, rgb(148, 85, 23)) << "looking changes nothing";
}

// The header row begins at the popup's margin (6) and is the interactive height (22) high; the
// rule follows it after one item spacing (6): at 34 below the popup's top, and nowhere lower.
TEST(ThemeColourPicker, TheHeaderStartsAtThePopupsMargin) {
  Harness h;
  Color32 c = rgb(148, 85, 23);
  const ImGuiWindow* popup = open_any_colour_popup(h, c);
  ASSERT_NE(popup, nullptr);
  EXPECT_FLOAT_EQ(popup->Pos.y, 58) << "below the swatch";
  // The rule's vertices carry its colour's stored bytes.
  const auto rule_vertices = [&](float from, float to) {
    int n = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        if (v.col == IM_COL32(90, 73, 18, 40) && v.pos.y >= popup->Pos.y + from && v.pos.y < popup->Pos.y + to &&
            v.pos.x >= popup->Pos.x && v.pos.x < popup->Pos.x + popup->Size.x)
          ++n;
    return n;
  };
  EXPECT_GT(rule_vertices(33.5f, 35.5f), 0);
  EXPECT_EQ(rule_vertices(0, 33.5f), 0);
  EXPECT_EQ(rule_vertices(35.5f, popup->Size.y), 0);
}

// The popup's frame is the base style's, its window fill included, though the scope it is drawn
// in carries the picker's own style (whose window is `surface`): the two differ in Dark Rosewood
// and Spruce.
TEST(ThemeColourPicker, ThePopupsFrameIsFilledWithTheBaseStylesWindowFill) {
  struct Case {
    AppTheme theme;
    Color32 fill;
  };
  for (const Case& k : {Case{AppTheme::DarkRosewood, rgb(24, 21, 18)}, Case{AppTheme::Spruce, rgb(250, 245, 236)},
                        Case{AppTheme::IvoryWhite, tokens_for(AppTheme::IvoryWhite).surface}}) {
    SCOPED_TRACE(static_cast<int>(k.theme));
    Harness h(k.theme);
    Color32 c = rgb(148, 85, 23);
    const ImGuiWindow* popup = open_any_colour_popup(h, c);
    ASSERT_NE(popup, nullptr);
    const ImVec2 lo = popup->Pos, hi{popup->Pos.x + popup->Size.x, popup->Pos.y + popup->Size.y};
    EXPECT_GT(testing::vertices_in(k.fill, lo, hi), 0);
    const Color32 picker_window = tokens_for(k.theme).surface;
    if (picker_window != k.fill) {
      EXPECT_EQ(testing::vertices_in(picker_window, lo, hi), 0);
    }
  }
}

// A click of any button elsewhere than on the swatch closes the popup and changes nothing.
TEST(ThemeColourPicker, ASecondaryClickElsewhereClosesThePopup) {
  Harness h;
  Color32 c = rgb(148, 85, 23);
  auto body = [&c] {
    ImGui::SetCursorScreenPos(ImVec2(40, 40));
    theme::color_picker_button("any_colour", c, theme::AlphaMode::Editable);
  };
  ASSERT_NE(open_any_colour_popup(h, c), nullptr);
  ASSERT_TRUE(theme::open_popup().has_value());
  h.right_click({53, 49}, body);
  EXPECT_TRUE(theme::open_popup().has_value()) << "on the swatch itself it stays";
  h.right_click({700, 500}, body);
  EXPECT_FALSE(theme::open_popup().has_value());
  EXPECT_EQ(c, rgb(148, 85, 23));
}

// One frame by hand after a first one, so that the wood pass can run between the widgets and the
// render; a window at the top left is begun (end it, then run the pass and render).
void begin_frame_by_hand(Harness& h) {
  h.frame([] {});
  ImGui::NewFrame();
  begin_frame_bookkeeping();
  ImGui::SetNextWindowPos({0, 0});
}

TEST(ThemeWood, WoodworkDressesToolkitButtonsOnlyInSpruce) {
  for (AppTheme th : {AppTheme::Spruce, AppTheme::SonataGold}) {
    Harness h(th);
    begin_frame_by_hand(h);
    ImGui::Begin("wood test");
    ImGui::Button("Toolkit button", ImVec2(160, 30));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImGui::End();
    int before = dl->VtxBuffer.Size;
    wood::woodwork(h.context());
    int after = dl->VtxBuffer.Size;
    ImGui::Render();
    if (th == AppTheme::Spruce) {
      EXPECT_GT(after, before);
      // every command still points inside the index buffer
      unsigned total = 0;
      for (const ImDrawCmd& c : dl->CmdBuffer) total = std::max(total, c.IdxOffset + c.ElemCount);
      EXPECT_LE(total, static_cast<unsigned>(dl->IdxBuffer.Size));
    } else {
      EXPECT_EQ(after, before);
    }
  }
}

// A toolkit button's wooden group stands for the whole button: its grain lies over the button's
// outline, not between the fill and the outline.
TEST(ThemeWood, WoodworkLaysAToolkitButtonsGrainOverItsOutline) {
  Harness h(AppTheme::Spruce);
  begin_frame_by_hand(h);
  ImGui::Begin("wood test");
  ImGui::Button("Toolkit button", ImVec2(160, 30));
  const ImRect button = GImGui->LastItemData.Rect;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 border = ImGui::GetColorU32(ImGuiCol_Border) & ~IM_COL32_A_MASK;
  ImGui::End();
  ASSERT_GT(GImGui->Style.FrameBorderSize, 0) << "Spruce outlines its buttons";
  const unsigned before = static_cast<unsigned>(dl->VtxBuffer.Size);
  wood::woodwork(h.context());
  ImGui::Render();
  int first_grain = -1, last_outline = -1;
  for (int i = 0; i < dl->IdxBuffer.Size; ++i) {
    const ImDrawIdx v = dl->IdxBuffer[i];
    if (v >= before) {
      if (first_grain < 0) first_grain = i;
      continue;
    }
    const ImDrawVert& vert = dl->VtxBuffer[v];
    const bool on_button = vert.pos.x >= button.Min.x - 2 && vert.pos.x <= button.Max.x + 2 &&
                           vert.pos.y >= button.Min.y - 2 && vert.pos.y <= button.Max.y + 2;
    if (on_button && (vert.col & ~IM_COL32_A_MASK) == border) last_outline = i;
  }
  ASSERT_GE(first_grain, 0) << "the button was dressed";
  ASSERT_GE(last_outline, 0) << "the button has its outline";
  EXPECT_GT(first_grain, last_outline);
}

// The selected fill is dressed in dark wood where an outline follows it (a selected segment of an
// option row), and left flat where none does (it is also the fill of selected text).
TEST(ThemeWood, WoodworkDressesTheSelectedFillOnlyWithItsOutline) {
  struct Case {
    const char* what;
    float outline;
    bool text;
    bool dressed;
  };
  for (const Case& c : {Case{"outlined", 1.0f, false, true}, Case{"no outline", 0.0f, false, false},
                        Case{"selected text: its ink follows the fill", 0.0f, true, false}}) {
    SCOPED_TRACE(c.what);
    Harness h(AppTheme::Spruce);
    begin_frame_by_hand(h);
    ImGui::Begin("wood test");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const Stroke outline = c.outline > 0 ? Stroke{c.outline, rgb(98, 55, 14)} : Stroke{};
    if (c.text) {
      // What a selected word puts right after its selection: ink of one colour that stays inside it
      // (here one block standing for the glyphs, a point in from every side).
      paint(dl, Shapes{RectShape{{{20, 20}, {84, 44}}, 0, rgb(147, 86, 24), {}},
                       RectShape{{{21, 21}, {83, 43}}, 0, rgb(255, 250, 240), {}}});
    } else {
      paint(dl, Shapes{RectShape{{{20, 20}, {140, 48}}, 4, rgb(147, 86, 24), outline}});
    }
    ImGui::End();
    const int before = dl->VtxBuffer.Size;
    wood::woodwork(h.context());
    const int after = dl->VtxBuffer.Size;
    ImGui::Render();
    if (c.dressed) {
      EXPECT_GT(after, before);
    } else {
      EXPECT_EQ(after, before);
    }
  }
}

// The wooden group that replaces `shape`, but for the shape itself, tessellated alone: what the
// wood pass adds to a list for it.
std::unique_ptr<ImDrawList> group_alone(const RectShape& shape) {
  std::optional<Shapes> wood = wood_key_shapes(shape);
  if (!wood) wood = wood_sheet_shapes(shape);
  auto alone = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
  alone->_ResetForNewFrame();
  alone->PushClipRectFullScreen();
  EXPECT_TRUE(wood);
  if (!wood) return alone;
  wood->erase(wood->begin());
  paint(alone.get(), *wood);
  return alone;
}

// The vertices `dl` got from `vtx` on are those of `alone`, in place (within `tolerance`) and, when
// asked, in colour.
void expect_added_vertices(const ImDrawList& dl, int vtx, const ImDrawList& alone, float tolerance, bool colours) {
  ASSERT_EQ(dl.VtxBuffer.Size - vtx, alone.VtxBuffer.Size);
  for (int i = 0; i < alone.VtxBuffer.Size; ++i) {
    EXPECT_NEAR(dl.VtxBuffer[vtx + i].pos.x, alone.VtxBuffer[i].pos.x, tolerance) << i;
    EXPECT_NEAR(dl.VtxBuffer[vtx + i].pos.y, alone.VtxBuffer[i].pos.y, tolerance) << i;
    if (colours) {
      EXPECT_EQ(dl.VtxBuffer[vtx + i].col, alone.VtxBuffer[i].col) << i;
    }
  }
}

// A toolkit window's sheet is dressed with that window's own rounding: a popup's is the popups'
// (10 in Spruce), not the windows' (12).
TEST(ThemeWood, WoodworkDressesAToolkitSheetWithItsWindowsRounding) {
  Harness h(AppTheme::Spruce);
  begin_frame_by_hand(h);
  ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoDecoration);
  ImGui::OpenPopup("list");
  ImGui::SetNextWindowPos({100, 100});
  ImGui::SetNextWindowSize({260, 120});
  ImGuiWindow* tip = nullptr;
  if (ImGui::BeginPopup("list")) {
    tip = ImGui::GetCurrentWindow();
    ImGui::EndPopup();
  }
  ImGui::End();
  ASSERT_NE(tip, nullptr);
  ASSERT_FLOAT_EQ(tip->WindowRounding, 10);
  ASSERT_NE(ImGui::GetStyle().WindowRounding, tip->WindowRounding);
  ImDrawList* dl = tip->DrawList;
  const int vtx = dl->VtxBuffer.Size;
  wood::woodwork(h.context());
  const Rect sheet{{tip->Pos.x, tip->Pos.y}, {tip->Pos.x + tip->Size.x, tip->Pos.y + tip->Size.y}};
  // Its rectangle is read back from its triangles: a thousandth of a point either way.
  expect_added_vertices(*dl, vtx, *group_alone(RectShape{sheet, 10, rgb(250, 245, 236), {}}), 1e-3f, false);
  ImGui::Render();
}

// Grain painted in a split list's second channel hides nothing from the pass once the channels are
// merged: a toolkit button painted before the split is still dressed.
TEST(ThemeWood, GrainInASplitListsChannelLeavesTheToolkitsButtonsToThePass) {
  Harness h(AppTheme::Spruce);
  begin_frame_by_hand(h);
  ImGui::SetNextWindowSize({600, 400});
  ImGui::Begin("wood test", nullptr, ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoDecoration);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // What the toolkit paints for a button at rest: its own fill, not noted by this program.
  const Rect key{{20, 20}, {160, 50}};
  dl->AddRectFilled({key.min.x, key.min.y}, {key.max.x, key.max.y}, to_toolkit(rgb(234, 219, 192)),
                    ImGui::GetStyle().FrameRounding);
  ImDrawListSplitter sp;
  sp.Split(dl, 2);
  sp.SetCurrentChannel(dl, 1);
  paint_grain(dl, {{200, 20}, {500, 300}}, {1.0f, false, true, false}, 12, 0);
  sp.SetCurrentChannel(dl, 0);
  sp.Merge(dl);
  ImGui::End();
  const int vtx = dl->VtxBuffer.Size;
  wood::woodwork(h.context());
  expect_added_vertices(*dl, vtx, *group_alone(RectShape{key, ImGui::GetStyle().FrameRounding, rgb(234, 219, 192), {1, kWhite}}),
                        1e-3f, false);
  ImGui::Render();
}

// A rectangle this program paints in a wood fill is dressed as the shape it is: the grain and the
// lines of its own corner radius and rectangle, laid over its outline, not those of the toolkit's
// frame rounding.
TEST(ThemeWood, WoodworkDressesTheProgramsOwnRectanglesAsTheShapesTheyAre) {
  struct Case {
    const char* what;
    RectShape shape;
    bool split = false;  // painted in the second channel of a split list, the first painted after
  };
  const Stroke edge{1, rgb(200, 182, 154)};
  for (const Case& c : {Case{"a compact button, radius 13.5", RectShape{{{20, 20}, {140, 47}}, 13.5f, rgb(234, 219, 192), edge}},
                        Case{"a hovered chip, radius 17", RectShape{{{20, 60}, {180, 94}}, 17, rgb(240, 227, 203), edge}},
                        Case{"a pressed key without outline, radius 3", RectShape{{{20, 100}, {100, 130}}, 3, rgb(222, 204, 172), {}}},
                        Case{"a selected segment, radius 8", RectShape{{{20, 140}, {120, 168}}, 8, rgb(147, 86, 24), edge}},
                        Case{"a sheet, radius 20", RectShape{{{200, 20}, {500, 300}}, 20, rgba(248, 243, 234, 250), edge}},
                        Case{"a compact button in a split list", RectShape{{{20, 20}, {140, 47}}, 13.5f, rgb(234, 219, 192), edge},
                             true}}) {
    SCOPED_TRACE(c.what);
    Harness h(AppTheme::Spruce);
    begin_frame_by_hand(h);
    ImGui::SetNextWindowSize({600, 400});
    ImGui::Begin("wood test", nullptr, ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoDecoration);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (c.split) {
      // As a card lays its frame under what it holds: the content first, in the upper channel.
      ImDrawListSplitter sp;
      sp.Split(dl, 2);
      sp.SetCurrentChannel(dl, 1);
      paint(dl, Shapes{c.shape});
      sp.SetCurrentChannel(dl, 0);
      paint(dl, Shapes{RectShape{{{10, 10}, {300, 200}}, 6, rgb(60, 40, 20), {}}});
      sp.Merge(dl);
    } else {
      paint(dl, Shapes{c.shape});
    }
    ImGui::End();
    const int vtx = dl->VtxBuffer.Size, idx = dl->IdxBuffer.Size;
    wood::woodwork(h.context());
    const std::unique_ptr<ImDrawList> alone = group_alone(c.shape);
    expect_added_vertices(*dl, vtx, *alone, 0, true);
    // Over the outline: the shape was the last thing painted, so its group ends the list.
    ASSERT_EQ(dl->IdxBuffer.Size - idx, alone->IdxBuffer.Size);
    for (int k = 0; k < alone->IdxBuffer.Size; ++k)
      EXPECT_EQ(dl->IdxBuffer[idx + k], static_cast<ImDrawIdx>(alone->IdxBuffer[k] + vtx)) << k;
    ImGui::Render();
  }
}

}  // namespace
}  // namespace client::theme
