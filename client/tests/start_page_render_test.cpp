// The start page in the headless harness: what a signed-out newcomer is offered, the room tiles and
// their buttons, joining by code, invitations, the theme menu and the undo strip.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "imgui.h"

#include "client/src/library/thumbnails.hpp"
#include "client/src/start_page/room_art.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::start_page {
namespace {

ImVec2 centre(const theme::Rect& r) { return {r.center().x, r.center().y}; }

bool has_text(const StartLayout& l, std::string_view s) {
  return std::find(l.texts.begin(), l.texts.end(), s) != l.texts.end();
}

history::HistoryItem room(std::string code, std::uint64_t last, bool hosted) {
  history::HistoryItem it;
  it.id = std::move(code);
  it.item_type = history::ItemType::RemoteRoom;
  it.last_accessed = last;
  it.hosted = hosted;
  return it;
}

struct Page {
  std::vector<api::PendingInvitation> invitations;
  std::vector<history::HistoryItem> items;
  std::vector<RecentPerson> people;
  Presence presence;
  std::string join;
  std::optional<api::Identity> identity;
  std::vector<std::int64_t> answering;
  std::optional<std::pair<std::string, std::string>> undo;
  StartLayout layout;
  std::optional<StartAction> got;

  StartView view() {
    StartView v;
    v.invitations = &invitations;
    v.history_items = &items;
    v.recent_people = &people;
    v.presence = &presence;
    v.join_text = &join;
    v.identity = identity ? &*identity : nullptr;
    v.answering = &answering;
    v.undo = undo;
    v.now = 1'000'000;
    return v;
  }
  std::function<void()> body() {
    return [this] {
      if (auto a = render_start_page(view(), &layout)) got = a;
    };
  }
};

api::Identity anna() {
  api::Identity i;
  i.token = "t";
  i.email = "anna@example.com";
  i.username = "anna";
  return i;
}

TEST(StartPage, SignedOutOffersScoresAndSaysRoomsNeedAnAccount) {
  theme::testing::Harness h;
  Page p;
  history::HistoryItem file;
  file.id = "/scores/bach.pdf";
  file.last_accessed = 999'000;
  p.items = {file, room("ROOM1", 999'999, true)};
  auto body = p.body();
  h.frame(body);
  h.frame(body);
  EXPECT_TRUE(has_text(p.layout, kRoomsNeedAccount));
  EXPECT_FALSE(has_text(p.layout, "Recent rooms"));
  EXPECT_TRUE(p.layout.tiles.empty());
  ASSERT_EQ(p.layout.recent_files.size(), 1u);
  EXPECT_GT(p.layout.sign_in.width(), 0);
  EXPECT_GT(p.layout.theme_chip.width(), 0);

  h.click(centre(p.layout.recent_files[0]), body);
  ASSERT_TRUE(p.got);
  ASSERT_TRUE(std::holds_alternative<act::OpenRecent>(*p.got));
  EXPECT_EQ(std::get<act::OpenRecent>(*p.got).path, "/scores/bach.pdf");
  p.got.reset();
  h.click(centre(p.layout.open_file), body);
  ASSERT_TRUE(p.got);
  EXPECT_TRUE(std::holds_alternative<act::OpenFile>(*p.got));
  p.got.reset();
  h.click(centre(p.layout.sign_in), body);
  ASSERT_TRUE(p.got);
  EXPECT_TRUE(std::holds_alternative<act::SignIn>(*p.got));
}

TEST(StartPage, WithoutAServerThereIsNoSignIn) {
  theme::testing::Harness h;
  Page p;
  StartLayout layout;
  h.frame([&] {
    auto v = p.view();
    v.rooms_available = false;
    render_start_page(v, &layout);
  });
  EXPECT_EQ(layout.sign_in.width(), 0);
  EXPECT_TRUE(has_text(layout, kRoomsNeedAccount));
  EXPECT_GT(layout.open_file.width(), 0);
}

TEST(StartPage, RoomTilesOpenArchiveDeleteOrForget) {
  theme::testing::Harness h({}, {1280, 1400});
  Page p;
  p.identity = anna();
  for (int i = 0; i < 11; ++i) p.items.push_back(room(fmt::format("R{:02}", i), 990'000 + i, i != 9));
  p.presence["R00"] = {"leo"};
  auto body = p.body();
  // The cards rise into place for about half a second; the rectangles are taken once they rest.
  for (int i = 0; i < 40; ++i) h.frame(body);
  ASSERT_EQ(p.layout.tiles.size(), kMaxRoomTiles);
  EXPECT_EQ(p.layout.tiles[0].code, "R00");
  EXPECT_EQ(p.layout.tiles[0].status, "leo is waiting for you");
  EXPECT_EQ(p.layout.tiles[1].code, "R10");
  const auto* hosted = &p.layout.tiles[1];
  auto other = std::find_if(p.layout.tiles.begin(), p.layout.tiles.end(), [](auto& t) { return t.code == "R09"; });
  ASSERT_NE(other, p.layout.tiles.end());
  EXPECT_TRUE(hosted->remove_deletes);
  EXPECT_FALSE(other->remove_deletes);
  theme::Rect other_remove = other->remove, hosted_remove = hosted->remove, hosted_archive = hosted->archive;
  theme::Rect hosted_card = hosted->card;
  // Each tile shows its room's preview, remembered for the frame, with "Resume" on rooms entered
  // within the day.
  for (const auto& tile : p.layout.tiles) {
    EXPECT_FLOAT_EQ(tile.art.height(), 148);
    EXPECT_TRUE(tile.resume) << tile.code;
    const auto art = room_art(tile.code);
    ASSERT_TRUE(art) << tile.code;
    EXPECT_EQ(art->rect, tile.art);
  }
  EXPECT_FALSE(room_art("NEVER-DRAWN"));

  h.click(centre(hosted_remove), body);
  ASSERT_TRUE(p.got);
  ASSERT_TRUE(std::holds_alternative<act::DeleteRoom>(*p.got));
  EXPECT_EQ(std::get<act::DeleteRoom>(*p.got).code, "R10");
  p.got.reset();
  h.click(centre(other_remove), body);
  ASSERT_TRUE(p.got);
  ASSERT_TRUE(std::holds_alternative<act::ForgetRoom>(*p.got));
  EXPECT_EQ(std::get<act::ForgetRoom>(*p.got).code, "R09");
  p.got.reset();
  h.click(centre(hosted_archive), body);
  ASSERT_TRUE(p.got);
  EXPECT_TRUE(std::holds_alternative<act::ArchiveRoom>(*p.got));
  p.got.reset();
  h.click({hosted_card.max.x - 8, hosted_card.min.y + 8}, body);
  ASSERT_TRUE(p.got);
  ASSERT_TRUE(std::holds_alternative<act::OpenRoom>(*p.got));
  EXPECT_EQ(std::get<act::OpenRoom>(*p.got).code, "R10");
}

TEST(StartPage, TheResumeBadgeAndTheRoomPreview) {
  // The badge sits 6 points in from the picture's top-right corner, its text 6 and 2 inside.
  const ResumeBadge b = resume_badge_layout({{10, 20}, {121, 168}}, {30, 12});
  EXPECT_EQ(b.pill, (theme::Rect{{73, 26}, {115, 42}}));
  EXPECT_EQ(b.text_at, (theme::Vec2{79, 28}));
  // 23 hours ago the tile offers to resume; 25 hours ago it does not.
  EXPECT_TRUE(shows_resume_badge(room("A", 1'000'000 - 23 * 3600, true), 1'000'000));
  EXPECT_FALSE(shows_resume_badge(room("A", 1'000'000 - 25 * 3600, true), 1'000'000));
  // The preview: titled by the room's info, else its name, else its code; the dot only when live.
  api::RoomCard c;
  c.room_code = "KHDZRN5FXA";
  EXPECT_EQ(room_heading(c), "KHDZRN5FXA");
  c.room_name = "  ";
  EXPECT_EQ(room_heading(c), "KHDZRN5FXA");
  c.room_name = "Trio";
  EXPECT_EQ(room_heading(c), "Trio");
  c.info.title = " Bach partita ";
  EXPECT_EQ(room_heading(c), "Bach partita");
  const theme::Tokens t = theme::tokens_for(theme::AppTheme::SonataGold);
  const theme::Rect r{{0, 0}, {220, 148}};
  auto dots = [&](bool live) {
    const theme::Shapes shapes = room_preview_shapes(r, c, live, t);
    return std::count_if(shapes.begin(), shapes.end(), [&](const theme::Shape& s) {
      const auto* disc = std::get_if<theme::CircleShape>(&s);
      return disc && disc->fill == t.success;
    });
  };
  EXPECT_EQ(dots(true), dots(false) + 1);
}

// A tile's room is the history entry's, completed by the service's record of the same room (the
// codes compared without regard to case): its owner when the entry has none, and its details.
TEST(StartPage, RoomTilesTakeWhatTheServiceKnowsOfTheirRoom) {
  history::HistoryItem it = room("khdz5", 1'700'000'000, false);
  it.name = "khdz5";  // a name equal to the code is no name
  api::RoomCard server;
  server.room_code = "KHDZ5";
  server.owner_name = "Ruiz";
  server.info.title = "Bach partita";
  server.info.score_sha256 = std::string(64, 'a');
  api::RoomCard elsewhere;
  elsewhere.room_code = "OTHER";
  elsewhere.owner_name = "Nobody";
  const std::vector<api::RoomCard> rooms{elsewhere, server};
  struct Case {
    const char* what;
    std::optional<std::string> own_owner;
    const std::vector<api::RoomCard>* server;
    std::optional<std::string> owner;
    std::string title;
  } cases[] = {
      {"no list", std::nullopt, nullptr, std::nullopt, ""},
      {"owner from the service", std::nullopt, &rooms, "Ruiz", "Bach partita"},
      {"the entry's own owner stays", "Lea", &rooms, "Lea", "Bach partita"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    it.owner_name = c.own_owner;
    const api::RoomCard card = tile_card(it, c.server);
    EXPECT_EQ(card.room_code, "khdz5");
    EXPECT_FALSE(card.room_name);
    EXPECT_EQ(card.owner_name, c.owner);
    EXPECT_EQ(card.info.title, c.title);
    EXPECT_EQ(card.last_joined_ms, 1'700'000'000'000);
  }
  it.last_accessed = UINT64_MAX;
  EXPECT_EQ(tile_card(it, nullptr).last_joined_ms, INT64_MAX) << "saturates";
}

// The list drawn for the library's recent band: the tiles go into the given layout, and a room
// whose score the library holds shows its first page.
TEST(StartPage, TheRoomsListOnItsOwnAsksForTheRoomsScorePage) {
  theme::testing::Harness h({}, {1280, 1400});
  std::vector<history::HistoryItem> items{room("ROOMA", 999'000, true), room("ROOMB", 998'000, false)};
  api::RoomCard server;
  server.room_code = "ROOMA";
  server.info.score_sha256 = std::string(64, 'b');
  const std::vector<api::RoomCard> rooms{server};
  Presence presence;
  std::vector<std::string> asked;
  RoomsListView v;
  v.history_items = &items;
  v.presence = &presence;
  v.server_rooms = &rooms;
  v.now = 1'000'000;
  v.score_page = [&](const api::RoomCard& c) -> std::optional<library::Thumbnail> {
    asked.push_back(c.room_code);
    if (c.info.score_sha256) return library::Thumbnail{7, 720, 960};
    return std::nullopt;
  };
  StartLayout layout;
  std::optional<StartAction> got;
  auto body = [&] {
    layout = {};
    if (auto a = render_rooms_list(v, layout)) got = a;
  };
  h.frame(body);
  h.frame(body);
  EXPECT_EQ(asked, (std::vector<std::string>{"ROOMA", "ROOMB", "ROOMA", "ROOMB"}));
  ASSERT_EQ(layout.tiles.size(), 2u);
  EXPECT_EQ(layout.tiles[0].status, "Your room \u00b7 16m ago");
  EXPECT_EQ(layout.tiles[1].status, "Shared with you \u00b7 33m ago");
  ASSERT_TRUE(room_card_rect("ROOMA"));
  EXPECT_EQ(*room_card_rect("ROOMA"), layout.tiles[0].card);
  h.click(centre(layout.tiles[1].card), body);
  ASSERT_TRUE(got);
  ASSERT_TRUE(std::holds_alternative<act::OpenRoom>(*got));
  EXPECT_EQ(std::get<act::OpenRoom>(*got).code, "ROOMB");
  // With no rooms, the eyebrow and the note.
  items.clear();
  h.frame(body);
  EXPECT_TRUE(has_text(layout, "Recent rooms"));
  EXPECT_TRUE(has_text(layout, kNoRooms));
  EXPECT_TRUE(layout.tiles.empty());
}

TEST(StartPage, TheBandsColumnsEndOnOneLineAfterOneFrame) {
  theme::testing::Harness h;
  float left_tall = 120, right_tall = 40;
  std::vector<std::pair<float, float>> pads;
  float left_bottom = 0, right_bottom = 0, after = 0;
  auto body = [&] {
    ImGui::SetCursorScreenPos({20, 20});
    float pl = -1, pr = -1;
    split_row(
        "test",
        [&](float pad) {
          ImGui::Dummy({50, left_tall});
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
  h.frame(body);
  EXPECT_TRUE(theme::repaint_requested());
  h.frame(body);
  EXPECT_FLOAT_EQ(pads.back().second, 79);
}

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
  p.got.reset();
  p.join = " - ";
  h.click(centre(p.layout.join), body);
  EXPECT_FALSE(p.got);
  h.click(centre(p.layout.create_room), body);
  ASSERT_TRUE(p.got);
  EXPECT_TRUE(std::holds_alternative<act::CreateRoom>(*p.got));
}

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
  p.answering = {7};  // on its way: the buttons do nothing
  h.click(centre(p.layout.invitations[0].decline), body);
  EXPECT_FALSE(p.got);
}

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
    EXPECT_GE(row.width(), 185 - 2 * ImGui::GetStyle().WindowPadding.x);
    EXPECT_GT(row.min.y, chip.max.y) << "the menu opens below the chip";
    EXPECT_NEAR(row.min.x, chip.min.x + ImGui::GetStyle().WindowPadding.x, 1);
  }
  // The chip again closes it; so does Escape; a click elsewhere closes it without a choice.
  struct Case {
    const char* how;
    std::function<void()> act;
  };
  const std::vector<Case> closers{
      {"the chip", [&] { h.click(centre(p.layout.theme_chip), body); }},
      {"Escape", [&] { h.tap(ImGuiKey_Escape, body); }},
      {"elsewhere", [&] { h.click({5, 790}, body); }},
  };
  for (const Case& c : closers) {
    SCOPED_TRACE(c.how);
    if (p.layout.theme_rows.empty()) {
      h.click(centre(p.layout.theme_chip), body);
      h.frame(body);
    }
    ASSERT_EQ(p.layout.theme_rows.size(), 5u);
    p.got.reset();
    c.act();
    h.frame(body);
    EXPECT_TRUE(p.layout.theme_rows.empty());
    EXPECT_FALSE(p.got);
  }
  // Exactly the theme in force is tinted without the pointer; under the pointer a row is tinted
  // more strongly, in the accent of the theme in force.
  const theme::Tokens t = theme::tokens_for(theme::AppTheme::Spruce);
  EXPECT_FALSE(theme_row_tint(false, false, t));
  EXPECT_EQ(theme_row_tint(true, false, t),
            theme::from_unmultiplied(t.accent.r, t.accent.g, t.accent.b, 20));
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
      p.layout = {};
      render_start_page(v, &p.layout);
    };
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
  for (int i = 0; i < 12; ++i) p.people.push_back({fmt::format("p{}", i), std::vector<std::string>(i % 3, "R")});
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
  h.click(centre(p.layout.me), body);
  ASSERT_TRUE(p.got);
  EXPECT_EQ(std::get<act::ShowActivity>(*p.got).person, std::nullopt);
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
  EXPECT_EQ(avatar_colour("", t), t.success) << "the empty name hashes to the offset basis";
  EXPECT_EQ(avatar_colour("kim", t), avatar_colour("kim", t));
  // The decoration's size follows the panel's width between 180 and 460.
  EXPECT_EQ(page_rosette({1000, 0}, 300).radius, 180);
  EXPECT_FLOAT_EQ(page_rosette({1000, 0}, 1000).radius, 340);
  EXPECT_EQ(page_rosette({1000, 0}, 2000).radius, 460);
  const Decoration d = page_rosette({1000, 50}, 1000);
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
  EXPECT_EQ(p.layout.people[0].tile.width(), 66) << "a short name takes the narrowest tile";
  EXPECT_EQ(p.layout.people[1].tile.width(), 112) << "a long one the widest, its caption shortened";
  EXPECT_EQ(p.layout.me.height(), 68);
  EXPECT_GE(p.layout.open_file.height(), 34);
  EXPECT_GE(p.layout.settings.width(), 84);
}

}  // namespace
}  // namespace client::start_page
