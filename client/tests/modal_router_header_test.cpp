// The header row of a modal window drawn on each theme: the title's glyphs in the theme's
// strongest text colour, readable on the window's surface, never in the colour meant for text on
// the accent. Read from the vertices the frame hands the renderer.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace client::modal_router
