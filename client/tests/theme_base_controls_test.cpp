// The toolkit's plain widgets drawn with the theme's base visuals: each state's text and outline,
// Spruce's idle outline in `track`, the dark theme's labels apart from its idle widget text, and
// the outline of a selected item. Read from the vertices the frame hands the renderer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/src/canvas/painter/ink_text.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/base_controls.hpp"
#include "client/tests/theme_harness.hpp"
#include "imgui_internal.h"

namespace client::theme {
namespace {

using testing::Harness;

// How many vertices of the last frame inside `area` carry the colour `c`.
int vertices_of(Color32 c, ImRect area) { return testing::vertices_in(c, area.Min, area.Max); }

struct Case {
  AppTheme theme;
  WidgetState state;
  Color32 text, outline;  // outline alpha 0: none expected
};

TEST(BaseControls, ButtonTextAndOutlineFollowTheState) {
  const Tokens sg = tokens_for(AppTheme::SonataGold), sp = tokens_for(AppTheme::Spruce),
               nc = tokens_for(AppTheme::Nocturn);
  const Case cases[] = {
      {AppTheme::SonataGold, WidgetState::Idle, sg.text, sg.border},
      {AppTheme::SonataGold, WidgetState::Hovered, sg.accent, sg.accent},
      {AppTheme::SonataGold, WidgetState::Pressed, kWhite, sg.accent_bright},
      {AppTheme::Spruce, WidgetState::Idle, sp.text, sp.track},
      {AppTheme::Spruce, WidgetState::Pressed, sp.text_strong, sp.accent_bright},
      {AppTheme::Nocturn, WidgetState::Hovered, nc.accent, nc.accent},
      {AppTheme::DarkRosewood, WidgetState::Idle, rgb(237, 228, 214), kTransparent},
      {AppTheme::DarkRosewood, WidgetState::Hovered, rgb(232, 182, 101), kTransparent},
      {AppTheme::DarkRosewood, WidgetState::Pressed, kWhite, kTransparent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(app_theme_name(c.theme)) + " state " + std::to_string(int(c.state)));
    Harness h(c.theme);
    ImRect rect;
    auto body = [&] {
      ImGui::SetCursorScreenPos({100, 100});
      theme::button("Open the score");
      rect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    };
    h.move({10, 10});
    h.frame(body);
    if (c.state != WidgetState::Idle) h.move(rect.GetCenter());
    if (c.state == WidgetState::Pressed) h.press(true);
    for (int i = 0; i < 3; ++i) h.frame(body);
    EXPECT_GT(vertices_of(c.text, rect), 20) << "the label's glyphs in the state's text colour";
    rect.Expand(1);
    if (c.outline.a == 0) {
      EXPECT_EQ(vertices_of(widget_look(c.theme, WidgetState::Hovered).outline, rect), 0);
    } else {
      EXPECT_GE(vertices_of(c.outline, rect), 8) << "the outline, a rounded rectangle";
    }
    h.press(false);
  }
}

TEST(BaseControls, DarkLabelsDifferFromIdleWidgetText) {
  Harness h(AppTheme::DarkRosewood);
  ImRect label, widget;
  auto body = [&] {
    ImGui::SetCursorScreenPos({100, 100});
    ImGui::TextUnformatted("Tempo");
    label = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::SetCursorScreenPos({100, 200});
    theme::button("Start");
    widget = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  };
  h.move({5, 5});
  h.frame(body);
  h.frame(body);
  EXPECT_GT(vertices_of(rgb(242, 221, 184), label), 10);
  EXPECT_EQ(vertices_of(rgb(237, 228, 214), label), 0);
  EXPECT_GT(vertices_of(rgb(237, 228, 214), widget), 10);
}

TEST(BaseControls, CheckboxOutlinesItsBoxAndSelectionItsItem) {
  Harness h(AppTheme::Nocturn);
  const Tokens t = tokens_for(AppTheme::Nocturn);
  bool tick = true;
  ImRect box, picked, other;
  auto body = [&] {
    ImGui::SetCursorScreenPos({100, 100});
    theme::checkbox("Read-only", &tick);
    const ImVec2 min = ImGui::GetItemRectMin();
    box = ImRect(min, {min.x + ImGui::GetFrameHeight(), min.y + ImGui::GetFrameHeight()});
    ImGui::SetCursorScreenPos({100, 200});
    theme::selectable("Spruce", true, 0, {185, 30});
    picked = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::SetCursorScreenPos({100, 260});
    theme::selectable("Nocturn", false, 0, {185, 30});
    other = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  };
  h.move({5, 5});
  h.frame(body);
  h.frame(body);
  box.Expand(1);
  picked.Expand(1);
  other.Expand(1);
  EXPECT_GE(vertices_of(t.border, box), 8);
  EXPECT_GE(vertices_of(t.text_strong, picked), 8) << "a selected item's outline in Nocturn's text_strong";
  EXPECT_EQ(vertices_of(t.text_strong, other), 0);
  EXPECT_GT(vertices_of(t.text, other), 10);
}

// Labels of buttons, items and boxes in the button text style; a radio button may be given its own
// size.
TEST(BaseControls, LabelsTakeTheButtonTextStyle) {
  Harness h(AppTheme::SonataGold);
  const float button = text_styles().button, pad = ImGui::GetStyle().FramePadding.y;
  ASSERT_NE(button, ImGui::GetFontSize()) << "the window's own text is the body style";
  bool tick = false;
  float heights[5] = {};
  auto body = [&] {
    ImGui::SetCursorScreenPos({100, 100});
    theme::button("Stay in Room");
    heights[0] = ImGui::GetItemRectSize().y;
    theme::selectable("Delete", false, 0, {140, 0});
    heights[1] = ImGui::GetItemRectSize().y;
    theme::checkbox("Read-only", &tick);
    heights[2] = ImGui::GetItemRectSize().y;
    theme::radio_button("Keep mine", true);
    heights[3] = ImGui::GetItemRectSize().y;
    theme::radio_button("Add to top", false, 14);
    heights[4] = ImGui::GetItemRectSize().y;
  };
  h.move({5, 5});
  h.frame(body);
  h.frame(body);
  EXPECT_FLOAT_EQ(heights[0], button + 2 * pad);
  EXPECT_FLOAT_EQ(heights[1], button + ImGui::GetStyle().ItemSpacing.y);  // an item spans its spacing
  EXPECT_FLOAT_EQ(heights[2], button + 2 * pad);
  EXPECT_FLOAT_EQ(heights[3], button + 2 * pad);
  EXPECT_FLOAT_EQ(heights[4], 14 + 2 * pad);
}

// Check and radio boxes fill with the widget fills of their state (not the text-field
// background), and a radio's outline follows its state as a button's does.
TEST(BaseControls, CheckAndRadioBoxesTakeTheWidgetFillOfTheirState) {
  const Tokens sg = tokens_for(AppTheme::SonataGold);
  struct Fill {
    AppTheme theme;
    WidgetState state;
    Color32 fill, outline;  // outline alpha 0: none expected
  };
  const Fill cases[] = {
      {AppTheme::SonataGold, WidgetState::Idle, sg.surface, sg.border},
      {AppTheme::SonataGold, WidgetState::Hovered, sg.surface_alt, sg.accent},
      {AppTheme::SonataGold, WidgetState::Pressed, sg.accent, sg.accent_bright},
      {AppTheme::Spruce, WidgetState::Idle, sg.surface, sg.track},
      {AppTheme::DarkRosewood, WidgetState::Idle, rgb(45, 40, 35), kTransparent},
      {AppTheme::DarkRosewood, WidgetState::Pressed, rgb(180, 140, 85), kTransparent},
  };
  for (const bool radio : {false, true}) {
    for (const Fill& c : cases) {
      SCOPED_TRACE(std::string(radio ? "radio " : "checkbox ") + std::string(app_theme_name(c.theme)) + " state " +
                   std::to_string(int(c.state)));
      Harness h(c.theme);
      bool tick = false;
      ImRect box;
      auto body = [&] {
        ImGui::SetCursorScreenPos({100, 100});
        if (radio)
          theme::radio_button("Keep mine", false);
        else
          theme::checkbox("Read-only", &tick);
        const ImVec2 min = ImGui::GetItemRectMin();
        const float side = ImGui::GetItemRectSize().y;
        box = ImRect(min, {min.x + side, min.y + side});
      };
      h.move({10, 10});
      h.frame(body);
      if (c.state != WidgetState::Idle) h.move({box.Min.x + 6, box.GetCenter().y});
      if (c.state == WidgetState::Pressed) h.press(true);
      for (int i = 0; i < 3; ++i) h.frame(body);
      EXPECT_GE(vertices_of(c.fill, box), 4) << "the box's fill";
      if (c.state == WidgetState::Idle) {
        EXPECT_EQ(vertices_of(tokens_for(c.theme).field, box), 0);
      }
      box.Expand(1);
      if (c.outline.a == 0) {
        EXPECT_EQ(vertices_of(widget_look(c.theme, WidgetState::Hovered).outline, box), 0);
      } else if (radio) {
        EXPECT_GE(vertices_of(c.outline, box), 8) << "the circle's outline";
      }
      h.press(false);
    }
  }
}

// Sliders and drag boxes take the widget fill and the outline of their state, as the boxes do (not
// the text fields' background the toolkit's frame colour holds); an owner's own fills hold in
// every state, the outline still following the state.
TEST(BaseControls, SlidersAndDragBoxesTakeTheWidgetFillAndOutlineOfTheirState) {
  const Tokens sg = tokens_for(AppTheme::SonataGold), iw = tokens_for(AppTheme::IvoryWhite);
  enum class Kind { SliderInt, SliderFloat, DragInt, OwnFills };
  struct Row {
    Kind kind;
    AppTheme theme;
    WidgetState state;
    Color32 fill, outline;  // outline alpha 0: none expected
  };
  const Color32 own = rgb(120, 30, 30);
  const Row rows[] = {
      {Kind::SliderInt, AppTheme::IvoryWhite, WidgetState::Idle, iw.surface, iw.border},
      {Kind::SliderInt, AppTheme::IvoryWhite, WidgetState::Hovered, iw.surface_alt, iw.accent},
      {Kind::SliderInt, AppTheme::IvoryWhite, WidgetState::Pressed, iw.accent, iw.accent_bright},
      {Kind::SliderFloat, AppTheme::SonataGold, WidgetState::Idle, sg.surface, sg.border},
      {Kind::SliderFloat, AppTheme::Spruce, WidgetState::Idle, sg.surface, sg.track},
      {Kind::SliderFloat, AppTheme::DarkRosewood, WidgetState::Hovered, rgb(65, 58, 50), kTransparent},
      {Kind::DragInt, AppTheme::SonataGold, WidgetState::Hovered, sg.surface_alt, sg.accent},
      {Kind::DragInt, AppTheme::DarkRosewood, WidgetState::Idle, rgb(45, 40, 35), kTransparent},
      {Kind::DragInt, AppTheme::DarkRosewood, WidgetState::Pressed, rgb(180, 140, 85), kTransparent},
      {Kind::OwnFills, AppTheme::SonataGold, WidgetState::Hovered, own, sg.accent},
      {Kind::OwnFills, AppTheme::SonataGold, WidgetState::Pressed, own, sg.accent_bright},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(app_theme_name(r.theme)) + " kind " + std::to_string(int(r.kind)) + " state " +
                 std::to_string(int(r.state)));
    Harness h(r.theme);
    int whole = 50;
    float part = 0.5f;
    ImRect rect;
    auto body = [&] {
      ImGui::SetCursorScreenPos({100, 100});
      ImGui::SetNextItemWidth(200);
      switch (r.kind) {
        case Kind::SliderInt: theme::slider_int("##percent", &whole, 5, 100, ""); break;
        case Kind::SliderFloat: theme::slider_float("##beats", &part, 0, 4, ""); break;
        case Kind::DragInt: theme::drag_int("##page", &whole, 0.25f, 1, 400); break;
        case Kind::OwnFills: theme::slider_float("##dwell", &part, 1, 10, "", StateFills{own, own, own}); break;
      }
      rect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    };
    h.move({10, 10});
    h.frame(body);
    // Away from the grab (a slider's value at its left end lies under the pointer once pressed).
    if (r.state != WidgetState::Idle) h.move({rect.Min.x + 150, rect.GetCenter().y});
    if (r.state == WidgetState::Pressed) h.press(true);
    for (int i = 0; i < 3; ++i) h.frame(body);
    EXPECT_GE(vertices_of(r.fill, rect), 4) << "the frame's fill";
    EXPECT_EQ(vertices_of(text_field_background(r.theme), rect), 0) << "not the text fields' background";
    rect.Expand(1);
    if (r.outline.a == 0) {
      EXPECT_EQ(vertices_of(tokens_for(r.theme).border, rect), 0) << "no outline";
    } else {
      EXPECT_GE(vertices_of(r.outline, rect), 8) << "the state's outline";
      if (r.state != WidgetState::Idle) {
        EXPECT_EQ(vertices_of(widget_look(r.theme, WidgetState::Idle).outline, rect), 0);
      }
    }
    h.press(false);
  }
}

// Text placed by its ink: a lone middle dot, whose ink sits far below the top of its line box,
// lands with its ink centred on the point; another anchor puts that corner of the ink box on the
// point; a text without ink falls back to its line box; a size of 0 draws nothing and answers the
// empty box at the point. Drawn with the canvas's painter (anchor, text, font, colour, position).
TEST(InkAlignedText, GlyphInkCentredOnThePoint) {
  Harness h(AppTheme::SonataGold);
  Rect placed{}, corner{}, line{}, none{};
  std::optional<Rect> ink;
  const Vec2 at{200, 200};
  using canvas::painter::paint_text_ink_aligned;
  h.frame([&] {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    placed = paint_text_ink_aligned(dl, {0.5f, 0.5f}, "\u00B7", {30}, rgb(10, 20, 30), at);
    corner = paint_text_ink_aligned(dl, {0, 1}, "\u00B7", {30}, rgb(10, 20, 30), {300, 320});
    ink = text_ink_box("\u00B7", 30, Family::Proportional);
    line = paint_text_ink_aligned(dl, {0.5f, 0.5f}, "  ", {30}, rgb(10, 20, 30), {400, 200});
    none = paint_text_ink_aligned(dl, {0.5f, 0.5f}, "A", {0}, rgb(10, 20, 30), {600, 200});
  });
  EXPECT_NEAR(corner.min.x, 300, 1e-3);
  EXPECT_NEAR(corner.max.y, 320, 1e-3);
  ASSERT_TRUE(ink.has_value());
  const Vec2 line_box = measure_text("\u00B7", 30);
  EXPECT_LT(ink->height(), line_box.y / 2) << "a dot's ink is far smaller than its line";
  EXPECT_NEAR(placed.center().x, at.x, 1e-3);
  EXPECT_NEAR(placed.center().y, at.y, 1e-3);
  EXPECT_NEAR(placed.width(), ink->width(), 1e-3);
  // The glyph's quad is drawn over the placed box, within the whole pixel the toolkit snaps text
  // origins to and the empty texels each quad takes around its ink.
  const float slack = 1 + kGlyphMargin;
  ImRect area(ImVec2(placed.min.x - slack, placed.min.y - slack), ImVec2(placed.max.x + slack, placed.max.y + slack));
  EXPECT_EQ(vertices_of(rgb(10, 20, 30), area), 4);
  EXPECT_FALSE(text_ink_box("  ", 30, Family::Proportional).has_value());
  EXPECT_NEAR(line.width(), measure_text("  ", 30).x, 1e-3);
  EXPECT_EQ(none, (Rect{{600, 200}, {600, 200}}));
}

// Italic text is its upright glyphs sheared about the middle of the box it is placed in: a vertex
// above the middle moves right by a quarter of its height over it, one below moves left, and the
// box's centre stays where the anchor put it.
TEST(ThemeDraw, AnItalicTextShapeIsItsUprightGlyphsShearedAboutItsMiddle) {
  Harness h;
  const Vec2 at{300, 200};
  for (const bool ink_aligned : {true, false}) {
    SCOPED_TRACE(ink_aligned ? "placed by its ink" : "placed by its line");
    std::vector<ImDrawVert> upright, italic;
    h.frame([&] {
      ImDrawList* dl = ImGui::GetWindowDrawList();
      TextShape t{at, {0.5f, 0.5f}, "rit.", 30, Family::Proportional, rgb(10, 20, 30), ink_aligned};
      int first = dl->VtxBuffer.Size;
      paint(dl, t);
      upright.assign(dl->VtxBuffer.Data + first, dl->VtxBuffer.Data + dl->VtxBuffer.Size);
      t.italic = true;
      first = dl->VtxBuffer.Size;
      paint(dl, t);
      italic.assign(dl->VtxBuffer.Data + first, dl->VtxBuffer.Data + dl->VtxBuffer.Size);
    });
    ASSERT_FALSE(upright.empty());
    ASSERT_EQ(upright.size(), italic.size());
    float top = upright[0].pos.y, bottom = upright[0].pos.y;
    for (const ImDrawVert& v : upright) {
      top = std::min(top, v.pos.y);
      bottom = std::max(bottom, v.pos.y);
    }
    const float middle = at.y;  // the placed box's middle, whether it is the ink's box or the line's
    EXPECT_LT(top, middle);
    EXPECT_GT(bottom, middle);
    int sheared = 0;
    for (std::size_t i = 0; i < upright.size(); ++i) {
      EXPECT_FLOAT_EQ(italic[i].pos.y, upright[i].pos.y);
      const float above = middle - upright[i].pos.y;
      EXPECT_NEAR(italic[i].pos.x - upright[i].pos.x, above * kItalicSlant, 0.02f) << i;
      if (std::abs(above) > 2) ++sheared;
    }
    EXPECT_GT(sheared, 4);
  }
}

// A right-to-left text is drawn shaped (its letters joined, lam and alef as one ligature), so its
// anchor places the shaped line: a right-aligned text ends at its anchor however many letters
// the shaping joined.
TEST(ThemeDraw, ARightAlignedRightToLeftTextEndsAtItsAnchorOnceShaped) {
  Harness h;
  const Vec2 at{700, 200};
  const std::string text = "\u0633\u0644\u0627\u0645 \u0644\u0627";  // salam la
  ASSERT_NE(shown_text(text), text);
  std::vector<ImDrawVert> drawn;
  h.frame([&] {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int first = dl->VtxBuffer.Size;
    paint(dl, TextShape{at, {1, 0}, text, 30, Family::Proportional, rgb(10, 20, 30)});
    drawn.assign(dl->VtxBuffer.Data + first, dl->VtxBuffer.Data + dl->VtxBuffer.Size);
  });
  ASSERT_FALSE(drawn.empty());
  float left = drawn[0].pos.x, right = drawn[0].pos.x;
  for (const ImDrawVert& v : drawn) left = std::min(left, v.pos.x), right = std::max(right, v.pos.x);
  const float width = measure_text(shown_text(text), 30).x;
  // The shaped line spans from the anchor less its width to the anchor (glyphs sit within their
  // advances, give or take the atlas's margin).
  EXPECT_NEAR(right, at.x, 3 + kGlyphMargin);
  EXPECT_NEAR(left, at.x - width, 3 + kGlyphMargin);
}

}  // namespace
}  // namespace client::theme
