// The delete question (for everyone, or only on this device), the create-room prompt with an empty
// or a filled library and Escape, the people strip's toggle, and the band settling in two frames.
#include <gtest/gtest.h>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/start_page/dialogs.hpp"
#include "client/src/theme/color.hpp"
#include "client/tests/blend_count.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::start_page {
namespace {

ImVec2 centre(const theme::Rect& r) { return {r.center().x, r.center().y}; }

TEST(StartPageDialogs, DeleteAsksForEveryoneOnlyForHostedRooms) {
  theme::testing::Harness h;
  DeleteLayout l;
  DeleteRoomAnswer a = DeleteRoomAnswer::None;
  auto hosted = [&] {
    if (auto x = render_delete_room_confirm("Quartet", true, &l); x != DeleteRoomAnswer::None) a = x;
  };
  h.frame(hosted);
  h.frame(hosted);
  EXPECT_EQ(l.title, "Delete \"Quartet\"?");
  EXPECT_NE(l.body.find("for every member"), std::string::npos);
  h.click(centre(l.remove), hosted);
  EXPECT_EQ(a, DeleteRoomAnswer::Delete);

  a = DeleteRoomAnswer::None;
  auto other = [&] {
    if (auto x = render_delete_room_confirm("Duo", false, &l); x != DeleteRoomAnswer::None) a = x;
  };
  h.frame(other);
  EXPECT_EQ(l.title, "Forget \"Duo\"?");
  EXPECT_NE(l.body.find("from this device"), std::string::npos);
  h.click(centre(l.never_mind), other);
  EXPECT_EQ(a, DeleteRoomAnswer::NeverMind);
}

TEST(StartPageDialogs, CreateRoomPromptChoices) {
  theme::testing::Harness h;
  PromptLayout l;
  std::uint8_t r = kPromptOpen;
  auto empty = [&] {
    if (auto x = render_create_room_prompt(false, &l); x != kPromptOpen) r = x;
  };
  h.frame(empty);
  h.frame(empty);
  EXPECT_FALSE(l.library_enabled);
  EXPECT_EQ(l.library_subtitle, "Your library is empty — open a PDF to start.");
  h.click(centre(l.library), empty);
  EXPECT_EQ(r, kPromptOpen);  // disabled
  h.click(centre(l.browse), empty);
  EXPECT_EQ(r, kPromptBrowse);

  r = kPromptOpen;
  auto filled = [&] {
    if (auto x = render_create_room_prompt(true, &l); x != kPromptOpen) r = x;
  };
  h.frame(filled);
  h.click(centre(l.library), filled);
  EXPECT_EQ(r, kPromptLibrary);
  r = kPromptOpen;
  h.tap(ImGuiKey_Escape, filled);
  EXPECT_EQ(r, kPromptNotNow);
}

TEST(StartPageDialogs, PeopleStripToggle) {
  EXPECT_EQ(people_hidden(11, false), 0u);
  EXPECT_EQ(strip_toggle_label(11, false), std::nullopt);
  EXPECT_EQ(people_hidden(12, false), 1u);
  EXPECT_EQ(strip_toggle_label(12, false), std::optional<std::string>("+1"));
  EXPECT_EQ(people_hidden(12, true), 0u);
  EXPECT_EQ(strip_toggle_label(12, true), std::optional<std::string>("\u2212"));
  EXPECT_EQ(strip_toggle_label(3, true), std::nullopt);
}

TEST(StartPageDialogs, BandSettlesInTwoFrames) {
  Band b;
  // Natural heights 300 (left) and 180 (right): the first frame draws unpadded and asks again.
  EXPECT_EQ(b.pads(), std::make_pair(0.0f, 0.0f));
  EXPECT_TRUE(b.measured(300, 180));
  EXPECT_EQ(b.pads(), std::make_pair(0.0f, 120.0f));
  // The second frame pads the right column to end with the left one, and is stable.
  EXPECT_FALSE(b.measured(300, 180 + 120));
  // Growth of 0.4 points keeps the padding; 0.6 is measured again.
  EXPECT_FALSE(b.measured(300.4f, 300));
  EXPECT_TRUE(b.measured(300.6f, 300));
  EXPECT_NEAR(b.pads().second, 120.6f, 1e-3);
  Band equal;
  EXPECT_TRUE(equal.measured(50, 50));
  EXPECT_EQ(equal.pads(), std::make_pair(0.0f, 0.0f));
}

// The delete question stands in the theme's modal frame, its colours the stored (premultiplied)
// bytes of each theme's row, drawn with those bytes. Taken as unmultiplied and premultiplied
// again, both came out darker and fainter.
TEST(StartPageDialogs, TheDeleteConfirmationWearsEachThemesFrame) {
  struct Row {
    theme::AppTheme theme;
    theme::Color32 fill, outline;
    float blur;
    theme::Color32 shadow;
  };
  using theme::rgba;
  const Row rows[] = {
      {theme::AppTheme::DarkRosewood, rgba(25, 23, 21, 245), rgba(110, 89, 24, 60), 24, rgba(0, 0, 0, 150)},
      {theme::AppTheme::IvoryWhite, rgba(253, 253, 253, 250), rgba(41, 41, 43, 60), 20, rgba(0, 0, 0, 50)},
      {theme::AppTheme::SonataGold, rgba(248, 243, 235, 250), rgba(75, 40, 7, 60), 20, rgba(0, 0, 0, 50)},
      {theme::AppTheme::Spruce, rgba(248, 243, 234, 250), rgba(75, 40, 7, 60), 20, rgba(0, 0, 0, 50)},
      {theme::AppTheme::Nocturn, rgba(246, 249, 253, 250), rgba(9, 51, 101, 60), 20, rgba(0, 0, 0, 50)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(theme::app_theme_name(r.theme)));
    const theme::WindowFrame f = theme::modal_frame_for(r.theme);
    EXPECT_EQ(f.fill, r.fill);
    EXPECT_EQ(f.outline.color, r.outline);
    EXPECT_EQ(f.outline.width, 1);
    EXPECT_EQ(f.shadow_blur, r.blur);
    EXPECT_EQ(f.shadow_color, r.shadow);
    EXPECT_EQ(std::make_pair(f.margin_left, f.margin_top), std::make_pair(24.0f, 20.0f));
    EXPECT_EQ(f.rounding, 12);
    EXPECT_EQ(f.shadow_offset, (theme::Vec2{0, 8}));
    theme::testing::Harness h(r.theme);
    const auto dialog = [] { (void)render_delete_room_confirm("Quartet", true); };
    h.frame(dialog);
    h.frame(dialog);
    const ImGuiWindow* w = ImGui::FindWindowByName("delete_room_confirm");
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->Size.x, 380);
    const auto inside = [&](ImVec2 p) {
      return p.x >= w->Pos.x - 1 && p.y >= w->Pos.y - 1 && p.x <= w->Pos.x + w->Size.x + 1 &&
             p.y <= w->Pos.y + w->Size.y + 1;
    };
    // In every theme the fill or the outline adds light, so the frame is painted on the
    // premultiplied blend: both carry their stored bytes there.
    ASSERT_TRUE(theme::adds_light(r.fill) || theme::adds_light(r.outline));
    const ImDrawData* data = ImGui::GetDrawData();
    for (const theme::Color32 c : {r.fill, r.outline}) {
      const auto n = ::client::testing::count_by_blend(data, IM_COL32(c.r, c.g, c.b, c.a), inside);
      EXPECT_GT(n.premultiplied, 0) << theme::to_hex(c) << " at " << int(c.a) << ", as stored";
    }
  }
}

}  // namespace
}  // namespace client::start_page
