// The start page in the headless harness: what a signed-out newcomer is offered, the room tiles
// and their buttons, and the rooms list; the bands' columns, joining by code, invitations, the
// theme menu and the undo strip are tested beside it (start_page_render_more_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "imgui.h"

#include "client/src/library/thumbnails.hpp"
#include "client/src/start_page/room_art.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/tests/start_page_render_page.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::start_page {
namespace {

using namespace render_testing;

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

// The hero stands in a theme card spanning the column, inside its 18-point margin.
TEST(StartPage, TheHeroStandsInACardAcrossTheColumn) {
  theme::testing::Harness h(theme::AppTheme::SonataGold, {900, 800});
  Page p;
  p.identity = anna();
  auto body = p.body();
  h.frame(body);
  h.frame(body);
  ASSERT_GT(p.layout.join_card.width(), 0);
  // The join card spans the column too: the hero's chips stand right of the card's margin, the
  // 68-point logo and the 16 points after it.
  EXPECT_NEAR(p.layout.open_file.min.x - p.layout.join_card.min.x, 18 + 68 + 16, 0.5f);
}

// The recent rooms stand in a theme card of their own across the column: the heading and the
// tiles inside its 18-point margin, both on the signed-in page's narrow and wide layouts.
TEST(StartPage, TheRecentRoomsStandInACardAcrossTheColumn) {
  for (float width : {690.0f, 1280.0f}) {
    SCOPED_TRACE(width);
    theme::testing::Harness h(theme::AppTheme::SonataGold, {width, 900});
    Page p;
    p.identity = anna();
    p.items = {room("ROOM1", 999'999, false)};
    auto body = p.body();
    h.frame(body);
    h.frame(body);
    ASSERT_GT(p.layout.join_card.width(), 0);
    ASSERT_EQ(p.layout.tiles.size(), 1u);
    EXPECT_NEAR(p.layout.tiles[0].card.min.x - p.layout.join_card.min.x, 18, 0.5f);
    EXPECT_TRUE(has_text(p.layout, "Recent rooms"));
  }
}

// A narrow page puts the account controls on a row of their own under the title; a wider one
// keeps them at the right end of the title's row while they fit.
TEST(StartPage, ANarrowPageGivesTheAccountControlsARowOfTheirOwn) {
  struct Case {
    float width;
    bool own_row;
  } cases[] = {{690, true}, {1280, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    theme::testing::Harness h(theme::AppTheme::SonataGold, {c.width, 800});
    Page p;
    auto body = p.body();
    h.frame(body);
    h.frame(body);
    ASSERT_GT(p.layout.sign_in.width(), 0);
    EXPECT_EQ(p.layout.sign_in.min.y > p.layout.open_file.max.y, c.own_row);
    // On either row the controls end at the right end.
    EXPECT_GT(p.layout.sign_in.max.x, c.width - 120);
  }
}

// A recent score is named by the name it was given, else by its file's name: never by the
// folders it lies in.
TEST(StartPage, RecentScoresAreNamedWithoutTheirFolders) {
  history::HistoryItem named, bare, library;
  named.id = "/home/ana/scores/x.pdf";
  named.name = "Partita No. 2";
  bare.id = "/home/ana/Downloads/Bach - Partita 2.pdf";
  library.id = "/home/ana/.local/share/tessaline/library/scores/Clair de lune.pdf";
  EXPECT_EQ(recent_file_label(named), "Partita No. 2");
  EXPECT_EQ(recent_file_label(bare), "Bach - Partita 2");
  EXPECT_EQ(recent_file_label(library), "Clair de lune");
}

// A name too long for the column is shortened with "…" to fit it, and its row still opens its score.
TEST(StartPage, ALongRecentScoreNameIsShortenedToItsColumn) {
  theme::testing::Harness h;
  Page p;
  history::HistoryItem file;
  file.id = "/scores/" + std::string(300, 'L') + ".pdf";
  file.last_accessed = 999'000;
  p.items = {file};
  auto body = p.body();
  h.frame(body);
  h.frame(body);
  ASSERT_EQ(p.layout.recent_files.size(), 1u);
  const theme::Rect row = p.layout.recent_files[0];
  EXPECT_GT(row.width(), 100);
  EXPECT_LE(row.max.x, ImGui::GetIO().DisplaySize.x) << "the row ends inside the window";
  h.click(centre(row), body);
  ASSERT_TRUE(p.got);
  ASSERT_TRUE(std::holds_alternative<act::OpenRecent>(*p.got));
  EXPECT_EQ(std::get<act::OpenRecent>(*p.got).path, file.id);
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
    const theme::Shapes shapes = room_preview_shapes(r, c, live, {t, theme::AppTheme::SonataGold});
    return std::count_if(shapes.begin(), shapes.end(), [&](const theme::Shape& s) {
      const auto* disc = std::get_if<theme::CircleShape>(&s);
      return disc && disc->fill == t.success;
    });
  };
  EXPECT_EQ(dots(true), dots(false) + 1);
}

// A person's face colour is picked by the 32-bit FNV-1a hash of the name modulo 5, checked against
// the hash's published vectors: "" hashes to 0x811c9dc5 (1: success), "a" to 0xe40c292c (0: accent).
TEST(StartPage, FaceColoursFollowTheNamesHash) {
  EXPECT_EQ(face_colour_index(""), 0x811c9dc5u % 5);
  EXPECT_EQ(face_colour_index("a"), 0xe40c292cu % 5);
  const theme::Tokens t = theme::tokens_for(theme::AppTheme::SonataGold);
  EXPECT_EQ(face_colour("", t), t.success);
  EXPECT_EQ(face_colour("a", t), t.accent);
}

// The room search over a card: the folded query within one of its fields, a blank query matching all.
TEST(StartPage, RoomCardsMatchTheFoldedSearchInOneField) {
  api::RoomCard own;
  own.room_code = "KHDZRN5FXA";
  own.hosted = true;
  api::RoomCard theirs;
  theirs.room_code = "TRIO22";
  theirs.owner_name = "  Ms Ruiz ";
  theirs.info.title = "Trío in G";
  theirs.info.composers = {"Haydn"};
  theirs.info.key_signature = "G major";
  struct Case {
    const char* query;
    bool own, theirs;
  };
  for (const Case& c : {Case{"", true, true}, Case{"   ", true, true}, Case{"trio in", false, true},
                        Case{"khdz", true, false}, Case{"haydn trio", false, false}, Case{"RUIZ", false, true},
                        Case{"g major", false, true}}) {
    EXPECT_EQ(room_card_matches(own, c.query), c.own) << c.query;
    EXPECT_EQ(room_card_matches(theirs, c.query), c.theirs) << c.query;
  }
}

// The preview's title on the parchment loses two characters at a time while too wide, never below
// five; the foot strip shows at most three faces and no band or gap without any.
TEST(StartPage, TheParchmentTitleAndTheFootStrip) {
  const auto by_char = [](std::string_view s) { return static_cast<float>(s.size()) * 10; };
  EXPECT_EQ(parchment_title("Trio", 5, by_char), "Trio") << "a short title is never shortened";
  EXPECT_EQ(parchment_title("Partita No. 2", 200, by_char), "Partita No. 2");
  EXPECT_EQ(parchment_title("Partita No. 2", 100, by_char), "Partita\u2026") << "two characters off at a time";
  struct Case {
    std::size_t people;
    bool live;
    std::size_t avatars;
    float band, gap, dot;
  };
  for (const Case& c : {Case{0, false, 0, 0, 0, 0}, Case{1, true, 1, 16, 6, 14}, Case{3, false, 3, 40, 6, 0},
                        Case{4, false, 3, 40, 6, 0}}) {
    const FootStrip f = foot_strip(c.people, c.live, 220);
    EXPECT_EQ(f.avatars, c.avatars) << c.people;
    EXPECT_FLOAT_EQ(f.band, c.band) << c.people;
    EXPECT_FLOAT_EQ(f.gap, c.gap) << c.people;
    EXPECT_FLOAT_EQ(f.dot, c.dot) << c.people;
    EXPECT_FLOAT_EQ(f.line_room, 220 - 16 - 12 - c.band - c.gap - c.dot) << c.people;
  }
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
  std::optional<DashboardAction> got;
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

}  // namespace
}  // namespace client::start_page
