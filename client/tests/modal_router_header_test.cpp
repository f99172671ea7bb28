// The header row of a modal window drawn on each theme: the title's glyphs in the theme's
// strongest text colour, readable on the window's surface, never in the colour meant for text on
// the accent. Read from the vertices the frame hands the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "client/src/modal_router/modal_header.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/tests/theme_harness.hpp"
#include "imgui_internal.h"

namespace client::modal_router {
namespace {

TEST(ModalHeader, TitleIsDrawnInTheTextColourOfTheSurfaceOnEveryTheme) {
  for (theme::AppTheme t : {theme::AppTheme::DarkRosewood, theme::AppTheme::IvoryWhite, theme::AppTheme::SonataGold,
                            theme::AppTheme::Spruce, theme::AppTheme::Nocturn}) {
    SCOPED_TRACE(std::string(theme::app_theme_name(t)));
    const theme::Tokens tk = theme::tokens_for(t);
    theme::testing::Harness h(t);
    ImRect title;
    bool closed = true;
    auto body = [&] {
      ImGui::SetCursorScreenPos({100, 100});
      const ImVec2 start = ImGui::GetCursorScreenPos();
      closed = modal_header("Erase 1 mark by Ana?");
      // The title lies left of the close button at the row's right end.
      title = ImRect(start, {ImGui::GetItemRectMin().x - 1, ImGui::GetItemRectMax().y});
    };
    h.move({5, 5});
    for (int i = 0; i < 2; ++i) h.frame(body);
    EXPECT_FALSE(closed);
    EXPECT_GT(theme::testing::vertices_in(tk.text_strong, title.Min, title.Max), 40) << "the title's glyphs";
    EXPECT_EQ(theme::testing::vertices_in(tk.on_accent, title.Min, title.Max), 0)
        << "no glyph in the colour for text on the accent";
  }
}

// The close icon at the row's right end is drawn in the theme's muted text colour, quieter than the
// title and the body text.
TEST(ModalHeader, CloseIconIsDrawnInTheMutedTextColourOnEveryTheme) {
  struct Case {
    theme::AppTheme theme;
    theme::Color32 icon;
  };
  const Case cases[] = {
      {theme::AppTheme::DarkRosewood, {0x96, 0x8E, 0x84, 255}}, {theme::AppTheme::IvoryWhite, {0x58, 0x58, 0x5D, 255}},
      {theme::AppTheme::SonataGold, {0x63, 0x55, 0x46, 255}},   {theme::AppTheme::Spruce, {0x63, 0x55, 0x46, 255}},
      {theme::AppTheme::Nocturn, {0x4A, 0x5E, 0x76, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(theme::app_theme_name(c.theme)));
    const theme::Tokens tk = theme::tokens_for(c.theme);
    theme::testing::Harness h(c.theme);
    ImRect button;
    auto body = [&] {
      ImGui::SetCursorScreenPos({100, 100});
      (void)modal_header("Erase 1 mark by Ana?");
      button = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    };
    h.move({5, 5});
    for (int i = 0; i < 2; ++i) h.frame(body);
    EXPECT_GT(theme::testing::vertices_in(c.icon, button.Min, button.Max), 0) << "the close icon's strokes";
    EXPECT_EQ(theme::testing::vertices_in(tk.text, button.Min, button.Max), 0) << "nothing in the body text colour";
  }
}


// The title and the close button share one row, centred on its height: the title's line lies
// with its middle level with the middle of the 34-point button, on every theme. The title's place
// is read from its glyphs against the same title drawn alone as a label lower down, whose line box
// is known. The row is as tall as the button and what follows starts below it.
TEST(ModalHeader, TitleIsCentredOnTheRowWithTheCloseButton) {
  for (theme::AppTheme t : {theme::AppTheme::DarkRosewood, theme::AppTheme::SonataGold, theme::AppTheme::Nocturn})
    for (const char* text : {"About Tessaline", "Erase 1 mark by Ana?"}) {
      SCOPED_TRACE(std::string(theme::app_theme_name(t)) + ": " + text);
      const theme::Tokens tk = theme::tokens_for(t);
      theme::testing::Harness h(t);
      ImRect button, alone;
      float next_row = 0;
      auto body = [&] {
        ImGui::SetCursorScreenPos({100, 100});
        (void)modal_header(text);
        button = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        next_row = ImGui::GetCursorScreenPos().y;
        ImGui::SetCursorScreenPos({100, 400});
        const theme::Response r = theme::label({text, 24, tk.text_strong, theme::serif_font(24).family});
        alone = ImRect({r.rect.min.x, r.rect.min.y}, {r.rect.max.x, r.rect.max.y});
      };
      h.move({5, 5});
      for (int i = 0; i < 2; ++i) h.frame(body);
      ASSERT_NEAR(button.GetHeight(), 34, 0.5f);
      EXPECT_NEAR(button.Min.y, 100, 0.5f) << "the row starts at the cursor";
      // The top of the glyphs of the title in the header (above y 300) and drawn alone (below).
      float header_ink = 1e9f, alone_ink = 1e9f;
      const ImU32 want = theme::to_toolkit(tk.text_strong);
      const ImDrawData* data = ImGui::GetDrawData();
      for (int l = 0; l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
          if (v.col == want && v.pos.x >= 100 && v.pos.x < button.Min.x)
            (v.pos.y < 300 ? header_ink : alone_ink) = std::min(v.pos.y < 300 ? header_ink : alone_ink, v.pos.y);
      ASSERT_LT(header_ink, 300) << "the title was drawn";
      ASSERT_LT(alone_ink, 1e9f);
      const float title_top = header_ink - (alone_ink - alone.Min.y);
      EXPECT_NEAR(title_top + alone.GetHeight() / 2, button.GetCenter().y, 0.5f)
          << "the title's line from " << title_top << ", " << alone.GetHeight() << " high";
      EXPECT_GE(next_row, button.Max.y) << "what follows starts below the row";
      EXPECT_LE(next_row, button.Max.y + 12) << "and right below it";
    }
}

// The close button answers a primary click, in the frame of its release and only then; a
// secondary click, a press alone and a press let go off the button leave it false. With an empty
// title the row holds the button alone, still at its right edge. The header sits in a window of its
// own, at a known place.
TEST(ModalHeader, CloseAnswersThePrimaryClickInItsFrameOnly) {
  for (const char* title : {"About Tessaline", ""}) {
    SCOPED_TRACE(std::string("title \"") + title + "\"");
    theme::testing::Harness h(theme::AppTheme::SonataGold);
    bool closed = false;
    ImRect button;
    auto body = [&] {
      ImGui::SetNextWindowPos({100, 100});
      ImGui::SetNextWindowSize({400, 200});
      ImGui::Begin("header_window", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      closed = modal_header(title);
      button = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      ImGui::End();
    };
    h.move({5, 5});
    for (int i = 0; i < 2; ++i) h.frame(body);
    EXPECT_FALSE(closed);
    ASSERT_NEAR(button.GetWidth(), 34, 0.5f);
    EXPECT_NEAR(button.Max.x, 100 + 400 - ImGui::GetStyle().WindowPadding.x, 0.5f) << "at the row's right edge";
    const ImU32 title_ink = theme::to_toolkit(theme::tokens_for(theme::AppTheme::SonataGold).text_strong);
    int title_vertices = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) title_vertices += v.col == title_ink;
    EXPECT_EQ(title_vertices > 0, *title != 0) << "the title drawn only when there is one";
    const ImVec2 centre = button.GetCenter();

    h.right_click(centre, body);
    EXPECT_FALSE(closed) << "a secondary click";
    h.move(centre);
    h.press(true);
    h.frame(body);
    EXPECT_FALSE(closed) << "a press";
    h.move({5, 5});
    h.frame(body);
    h.press(false);
    h.frame(body);
    EXPECT_FALSE(closed) << "let go off the button";

    h.move(centre);
    h.press(true);
    h.frame(body);
    EXPECT_FALSE(closed) << "the press alone";
    h.press(false);
    h.frame(body);
    EXPECT_TRUE(closed) << "the primary click, in the frame of its release";
    h.frame(body);
    EXPECT_FALSE(closed) << "and only in that frame";
  }
}
}  // namespace
}  // namespace client::modal_router
