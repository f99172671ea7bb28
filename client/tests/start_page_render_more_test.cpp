// The start page in the headless harness: the bands' columns, joining by code, invitations, the
// theme menu, signing out, the undo strip, the people strip and the themed chips.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "imgui.h"

#include "client/src/bidi/bidi.hpp"
#include "client/src/start_page/room_art.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/tests/start_page_render_page.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::start_page {
namespace {

using namespace render_testing;

// split_row hands each column the padding worked out from an earlier frame, so levelling takes two
// frames: one to measure, one to draw. The test follows this through settling, a change too small
// to count and a change that is measured again.
TEST(StartPage, TheBandsColumnsEndOnOneLineAfterOneFrame) {
  theme::testing::Harness h;
  float left_tall = 120, right_tall = 40;
  std::vector<std::pair<float, float>> pads;
  float left_bottom = 0, right_bottom = 0, after = 0;
  auto body = [&] {
    ImGui::SetCursorScreenPos({20, 20});
    // Starting at -1 tells a column that was never drawn from one that was given a padding of 0.
    float pl = -1, pr = -1;
    split_row(
        "test",
        [&](float pad) {
          ImGui::Dummy({50, left_tall});
          // The padding is drawn as the column's last item, so the bottom edge read below includes
          // it. Both columns draw two items, so the spacing between items adds the same to each.
          ImGui::Dummy({0, pad});
          pl = pad;
          left_bottom = ImGui::GetItemRectMax().y;
        },
        [&](float pad) {
          ImGui::Dummy({50, right_tall});
          ImGui::Dummy({0, pad});
          pr = pad;
          right_bottom = ImGui::GetItemRectMax().y;
        });
    after = ImGui::GetCursorScreenPos().y;
    pads.emplace_back(pl, pr);
  };
  h.frame(body);
  EXPECT_EQ(pads.back(), (std::pair<float, float>{0, 0})) << "nothing measured before the first frame";
  EXPECT_TRUE(theme::repaint_requested());
  // The shorter column now gets the difference of the first measures, 120 - 40 = 80, and the
  // taller one gets nothing.
  h.frame(body);
  EXPECT_EQ(pads.back(), (std::pair<float, float>{0, 80}));
  EXPECT_FLOAT_EQ(left_bottom, right_bottom) << "both columns end on one line";
  EXPECT_GE(after, left_bottom) << "what follows the band starts below both";
  h.frame(body);
  EXPECT_FALSE(theme::repaint_requested()) << "settled";
  // A change of 0.4 points keeps the padding and asks nothing; 0.6 is measured again.
  right_tall += 0.4f;
  h.frame(body);
  EXPECT_EQ(pads.back(), (std::pair<float, float>{0, 80}));
  EXPECT_FALSE(theme::repaint_requested());
  right_tall += 0.6f;  // one point above the first measure
  // This frame still draws with the old padding of 80 and only takes the new measure, hence the
  // repaint request. The next frame uses it: 120 - 41 = 79.
  h.frame(body);
  EXPECT_TRUE(theme::repaint_requested());
  h.frame(body);
  EXPECT_FLOAT_EQ(pads.back().second, 79);
}

// The code sent has its dash and space dropped and its letters in capitals, while the text in the
// field stays as it was typed.
TEST(StartPage, JoinNormalisesTheTypedCode) {
  theme::testing::Harness h;
  Page p;
  p.identity = anna();
  p.join = "khdz-rn5 fxa";
  auto body = p.body();
  h.frame(body);
  h.click(centre(p.layout.join), body);
  ASSERT_TRUE(p.got);
  ASSERT_TRUE(std::holds_alternative<act::OpenRoom>(*p.got));
  EXPECT_EQ(std::get<act::OpenRoom>(*p.got).code, "KHDZRN5FXA");
  EXPECT_EQ(p.join, "khdz-rn5 fxa");
  // The page's body stores an action but never clears one, so without this reset the check below
  // would see the earlier OpenRoom.
  p.got.reset();
  // Nothing is left of this text once the space and dash are dropped, so the join button must give
  // no action. Creating a room does not depend on the field and still works.
  p.join = " - ";
  h.click(centre(p.layout.join), body);
  EXPECT_FALSE(p.got);
  h.click(centre(p.layout.create_room), body);
  ASSERT_TRUE(p.got);
  EXPECT_TRUE(std::holds_alternative<act::CreateRoom>(*p.got));
}

// Answering only reports an action: the invitation stays in the page's own list, so the same row
// can be accepted and then declined. The line of text takes the room's name, and the action
// carries the id.
TEST(StartPage, InvitationsAnswerAndWaitForTheirAnswer) {
  theme::testing::Harness h;
  Page p;
  p.identity = anna();
  p.invitations = {{7, "TRIO22", std::string("Trio"), "leo"}};
  auto body = p.body();
  h.frame(body);
  EXPECT_TRUE(has_text(p.layout, "leo invited you to Trio"));
  ASSERT_EQ(p.layout.invitations.size(), 1u);
  h.click(centre(p.layout.invitations[0].accept), body);
  ASSERT_TRUE(p.got);
  ASSERT_TRUE(std::holds_alternative<act::AnswerInvitation>(*p.got));
  EXPECT_EQ(std::get<act::AnswerInvitation>(*p.got).id, 7);
  EXPECT_TRUE(std::get<act::AnswerInvitation>(*p.got).accept);
  p.got.reset();
  h.click(centre(p.layout.invitations[0].decline), body);
  ASSERT_TRUE(p.got);
  EXPECT_FALSE(std::get<act::AnswerInvitation>(*p.got).accept);
}

// No identity is set, so this also shows that the theme can be changed while signed out. The fifth
// row, index 4, stands for Nocturn.
TEST(StartPage, ThemeMenuSetsATheme) {
  theme::testing::Harness h;
  Page p;
  auto body = p.body();
  h.frame(body);
  h.click(centre(p.layout.theme_chip), body);
  h.frame(body);  // a popup takes its size on the frame it first shows
  ASSERT_EQ(p.layout.theme_rows.size(), 5u);
  h.click(centre(p.layout.theme_rows[4]), body);
  ASSERT_TRUE(p.got);
  ASSERT_TRUE(std::holds_alternative<act::SetTheme>(*p.got));
  EXPECT_EQ(std::get<act::SetTheme>(*p.got).theme, theme::AppTheme::Nocturn);
}

TEST(StartPage, ThemeMenuOpensBelowItsChipMarksTheThemeInForceAndCloses) {
  theme::testing::Harness h(theme::AppTheme::Spruce);
  Page p;
  auto body = p.body();
  h.frame(body);
  h.click(centre(p.layout.theme_chip), body);
  h.frame(body);
  ASSERT_EQ(p.layout.theme_rows.size(), 5u);
  const theme::Rect chip = p.layout.theme_chip;
  for (const theme::Rect& row : p.layout.theme_rows) {
    EXPECT_FLOAT_EQ(row.height(), 30);
    // The menu is at least 185 points wide, and its rows lose the window padding on both sides.
    EXPECT_GE(row.width(), 185 - 2 * ImGui::GetStyle().WindowPadding.x);
    EXPECT_GT(row.min.y, chip.max.y) << "the menu opens below the chip";
    EXPECT_NEAR(row.min.x, chip.min.x + ImGui::GetStyle().WindowPadding.x, 1);
  }
  // The chip again closes it; so does Escape; a click elsewhere closes it without a choice.
  struct Case {
    const char* how;
    std::function<void()> act;
  };
  // The closers capture by reference and look up the chip's rectangle when they run, so they click
  // where it was last drawn.
  const std::vector<Case> closers{
      {"the chip", [&] { h.click(centre(p.layout.theme_chip), body); }},
      {"Escape", [&] { h.tap(ImGuiKey_Escape, body); }},
      {"elsewhere",
       [&] {
         h.click({5, 790}, body);
       }},
  };
  for (const Case& c : closers) {
    SCOPED_TRACE(c.how);
    // The first case finds the menu still open from the checks above. Each later case finds it
    // closed by the case before and has to open it again.
    if (p.layout.theme_rows.empty()) {
      h.click(centre(p.layout.theme_chip), body);
      h.frame(body);
    }
    ASSERT_EQ(p.layout.theme_rows.size(), 5u);
    // Cleared just before the closer acts, so that an action found afterwards can only come from
    // closing the menu.
    p.got.reset();
    c.act();
    h.frame(body);
    EXPECT_TRUE(p.layout.theme_rows.empty());
    EXPECT_FALSE(p.got);
  }
  // Exactly the theme in force is tinted without the pointer; under the pointer a row is tinted
  // more strongly, in the accent of the theme in force.
  const theme::Tokens t = theme::tokens_for(theme::AppTheme::Spruce);
  // The first flag marks the theme in force and the second the pointer. The opacity is 20 for the
  // first alone and 36 under the pointer, which wins when both are set.
  EXPECT_FALSE(theme_row_tint(false, false, t));
  EXPECT_EQ(theme_row_tint(true, false, t), theme::from_unmultiplied(t.accent.r, t.accent.g, t.accent.b, 20));
  EXPECT_EQ(theme_row_tint(false, true, t), theme::from_unmultiplied(t.accent.r, t.accent.g, t.accent.b, 36));
  EXPECT_EQ(theme_row_tint(true, true, t), theme_row_tint(false, true, t));
}

TEST(StartPage, SignOutIsFramelessAndSignsOut) {
  theme::testing::Harness h;
  Page p;
  p.identity = anna();
  auto body = p.body();
  h.frame(body);
  h.frame(body);
  // A control that was not drawn leaves an empty rectangle, so this stops the test before it
  // clicks at a meaningless place.
  ASSERT_GT(p.layout.sign_out.width(), 0);
  EXPECT_GT(p.layout.sign_out.min.x, p.layout.settings.max.x) << "after the Settings chip";
  EXPECT_LT(p.layout.sign_out.height(), 34) << "no chip frame around the words";
  h.click(centre(p.layout.sign_out), body);
  ASSERT_TRUE(p.got);
  EXPECT_TRUE(std::holds_alternative<act::SignOut>(*p.got));
}

// Signed out, the library's card comes first (what works without an account), then the join
// card saying rooms need one; signed in, the room cards come first.
TEST(StartPage, TheLibraryComesFirstUntilSignedIn) {
  theme::testing::Harness h({}, {1280, 2400});
  for (const bool signed_in : {false, true}) {
    SCOPED_TRACE(signed_in);
    Page p;
    if (signed_in) p.identity = anna();
    int drawn = 0;
    auto body = [&] {
      auto v = p.view();
      v.library_hub = [&] {
        ++drawn;
        ImGui::Dummy({ImGui::GetContentRegionAvail().x, 300});
      };
      // Emptied before each frame, so a card that is no longer drawn cannot pass with its old
      // rectangle.
      p.layout = {};
      render_start_page(v, &p.layout);
    };
    // Cards may still be rising into place in the first frames, so their positions are compared
    // only after thirty.
    for (int i = 0; i < 30; ++i) h.frame(body);
    EXPECT_EQ(drawn, 30);
    ASSERT_GT(p.layout.library.height(), 299);
    ASSERT_GT(p.layout.join_card.height(), 0);
    if (signed_in)
      EXPECT_LT(p.layout.join_card.max.y, p.layout.library.min.y);
    else
      EXPECT_LT(p.layout.library.max.y, p.layout.join_card.min.y);
  }
}

// In a narrow window the signed-out join card's note wraps inside the card, which keeps to the
// column as the library's card does.
TEST(StartPage, TheJoinCardsNoteWrapsInANarrowColumn) {
  theme::testing::Harness h({}, {420, 1600});
  Page p;
  auto body = [&] {
    auto v = p.view();
    // The block fills the width it is offered, which makes the library's right edge the measure
    // for the join card's.
    v.library_hub = [&] { ImGui::Dummy({ImGui::GetContentRegionAvail().x, 100}); };
    p.layout = {};
    render_start_page(v, &p.layout);
  };
  for (int i = 0; i < 30; ++i) h.frame(body);
  ASSERT_GT(p.layout.library.width(), 0);
  ASSERT_GT(p.layout.join_card.width(), 0);
  // The layout keeps the note as one whole string however many lines it takes on screen, so the
  // full text can be looked up.
  EXPECT_TRUE(has_text(p.layout, std::string(kRoomsNeedAccount)));
  EXPECT_NEAR(p.layout.join_card.max.x, p.layout.library.max.x, 0.5f) << "the card spans the column, no wider";
}

// The pair holds the room's code and then its name: the strip shows the name, and the action
// carries the code.
TEST(StartPage, UndoStripUnarchives) {
  theme::testing::Harness h;
  Page p;
  p.identity = anna();
  p.undo = std::make_pair(std::string("ROOM1"), std::string("Quartet"));
  auto body = p.body();
  h.frame(body);
  h.frame(body);
  EXPECT_TRUE(has_text(p.layout, "Archived Quartet"));
  // It floats over the page's bottom centre, 24 points above the window's edge (plus its margin).
  EXPECT_NEAR(p.layout.undo.max.y, 800 - 24 - 12, 1.5f);
  // With 640 as the window's middle, the two bounds ask that the button start less than 120 points
  // right of it and end beyond it.
  EXPECT_LT(p.layout.undo.min.x, 640 + 120);
  EXPECT_GT(p.layout.undo.max.x, 640);
  h.click(centre(p.layout.undo), body);
  ASSERT_TRUE(p.got);
  ASSERT_TRUE(std::holds_alternative<act::UnarchiveRoom>(*p.got));
  EXPECT_EQ(std::get<act::UnarchiveRoom>(*p.got).code, "ROOM1");
}

}  // namespace
}  // namespace client::start_page

namespace client::start_page {
namespace {

TEST(StartPage, PeopleStripCollapsesAfterElevenAndMarksOnline) {
  theme::testing::Harness h({}, {1600, 900});
  Page p;
  p.identity = anna();
  // The remainder of i by 3 gives p0 no shared room, p1 one and p2 two, which covers the plural,
  // the singular and the online line.
  for (int i = 0; i < 12; ++i) p.people.push_back({fmt::format("p{}", i), std::vector<std::string>(i % 3, "R")});
  // R1 is not among p2's shared rooms, so being present in another room is enough to count as
  // online. That line then replaces "2 shared rooms".
  p.presence["R1"] = {"p2"};
  auto body = p.body();
  h.frame(body);
  ASSERT_EQ(p.layout.people.size(), 11u);
  EXPECT_EQ(p.layout.people[0].sub_line, "0 shared rooms");
  EXPECT_EQ(p.layout.people[1].sub_line, "1 shared room");
  EXPECT_EQ(p.layout.people[2].sub_line, "Online now");
  h.click(centre(p.layout.people_toggle), body);
  h.frame(body);
  EXPECT_EQ(p.layout.people.size(), 12u);
  h.click(centre(p.layout.people[5].tile), body);
  ASSERT_TRUE(p.got);
  ASSERT_TRUE(std::holds_alternative<act::ShowActivity>(*p.got));
  EXPECT_EQ(std::get<act::ShowActivity>(*p.got).person, std::optional<std::string>("p5"));
  p.got.reset();
  // The user's own tile asks for the same activity view but names no person.
  h.click(centre(p.layout.me), body);
  ASSERT_TRUE(p.got);
  EXPECT_EQ(std::get<act::ShowActivity>(*p.got).person, std::nullopt);
}

// A right-to-left name is painted as shaped text under its disc, as every other right-to-left label.
TEST(StartPage, PeopleStripShapesRightToLeftCaptions) {
  // The username keeps the original letters, and only the caption is reshaped for painting.
  // Comparing the caption with the original as well rules out a reshape that changes nothing.
  theme::testing::Harness h;
  Page p;
  p.identity = anna();
  const std::string arabic = "\u0633\u0644\u0627\u0645";  // four letters that join
  p.people = {{arabic, {}}, {"kim", {}}};
  auto body = p.body();
  h.frame(body);
  ASSERT_EQ(p.layout.people.size(), 2u);
  EXPECT_EQ(p.layout.people[0].username, arabic);
  EXPECT_EQ(p.layout.people[0].caption, bidi::bidi_reshape(arabic));
  EXPECT_NE(p.layout.people[0].caption, arabic) << "joined letters take their joined forms";
  EXPECT_EQ(p.layout.people[1].caption, "kim");
}

TEST(StartPage, ThemedChipsAvatarsAndTheRosette) {
  struct Row {
    theme::AppTheme theme;
    theme::Color32 fill, text, outline;
  };
  using theme::rgb;
  for (const Row& r : {Row{theme::AppTheme::DarkRosewood, rgb(20, 17, 16), rgb(242, 221, 184), rgb(90, 74, 56)},
                       Row{theme::AppTheme::IvoryWhite, rgb(255, 255, 255), rgb(18, 18, 20), rgb(210, 210, 215)},
                       Row{theme::AppTheme::SonataGold, rgb(250, 245, 237), rgb(28, 21, 13), rgb(216, 200, 176)},
                       Row{theme::AppTheme::Spruce, rgb(234, 219, 192), rgb(28, 21, 13), rgb(200, 182, 154)},
                       Row{theme::AppTheme::Nocturn, rgb(248, 251, 255), rgb(14, 26, 42), rgb(204, 218, 234)}}) {
    const theme::ChipStyle c = dashboard_chip_style(r.theme);
    EXPECT_EQ(c.fill, r.fill);
    EXPECT_EQ(c.text_color, r.text);
    EXPECT_EQ(c.outline, r.outline);
    EXPECT_EQ(c.size, 13);
  }
  const theme::Tokens t = theme::tokens_for(theme::AppTheme::SonataGold);
  // The offset basis 2166136261 leaves 1 when divided by 5, which is the place of the success
  // colour.
  EXPECT_EQ(avatar_colour("", t), t.success) << "the empty name hashes to the offset basis";
  EXPECT_EQ(avatar_colour("kim", t), avatar_colour("kim", t));
  // The decoration's size follows the panel's width between 180 and 460.
  EXPECT_EQ(page_rosette({1000, 0}, 300).radius, 180);
  // The radius is 0.34 of the width: 1000 gives 340, while 300 would give 102 and is raised to
  // 180, and 2000 would give 680 and is cut to 460.
  EXPECT_FLOAT_EQ(page_rosette({1000, 0}, 1000).radius, 340);
  EXPECT_EQ(page_rosette({1000, 0}, 2000).radius, 460);
  const Decoration d = page_rosette({1000, 50}, 1000);
  // The centre lies left of the given point by 0.12 of the radius and above it by 0.05, here at
  // 959.2 and 33.
  EXPECT_FLOAT_EQ(d.centre.x, 1000 - 0.12f * 340);
  EXPECT_FLOAT_EQ(d.centre.y, 50 - 0.05f * 340);

  theme::testing::Harness h;
  Page p;
  p.identity = anna();
  p.people = {{"kim", {"R"}}, {"a-very-long-name-for-a-tile", {}}};
  auto body = p.body();
  h.frame(body);
  h.frame(body);
  ASSERT_EQ(p.layout.people.size(), 2u);
  for (const auto& person : p.layout.people) {
    EXPECT_EQ(person.tile.height(), 68);
    EXPECT_GE(person.tile.width(), 66);
    EXPECT_LE(person.tile.width(), 112);
  }
  EXPECT_EQ(p.layout.people[0].caption, "kim");
  // The ellipsis takes three bytes in UTF-8, so the last three bytes of the caption are compared.
  EXPECT_EQ(p.layout.people[1].caption.substr(p.layout.people[1].caption.size() - 3), "\u2026");
  EXPECT_EQ(p.layout.people[0].tile.width(), 66) << "a short name takes the narrowest tile";
  EXPECT_EQ(p.layout.people[1].tile.width(), 112) << "a long one the widest, its caption shortened";
  EXPECT_EQ(p.layout.me.height(), 68);
  EXPECT_GE(p.layout.open_file.height(), 34);
  EXPECT_GE(p.layout.settings.width(), 84);
}

}  // namespace
}  // namespace client::start_page
