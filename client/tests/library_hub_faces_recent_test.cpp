// The library hub's recent tiles and rooms in the headless harness: the recent tiles and the recent
// rooms beside them, the room cards found online, and the scores' first pages on the cards, tiles
// and room previews. The hub's other faces are tested in library_hub_faces_test.cpp.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "imgui.h"

#include "client/src/library_window/library_window_view.hpp"
#include "client/src/library/stars.hpp"
#include "client/src/library/thumbnails.hpp"
#include "shared/src/library/identity.hpp"
#include "client/src/start_page/room_art.hpp"
#include "client/src/theme/paint.hpp"
#include "client/tests/theme_harness.hpp"
#include "client/tests/library_hub_support.hpp"

namespace client::app {
namespace {

namespace lib = shared::library;
namespace act = document_actions::action;
using hub_testing::centre;
using hub_testing::Hub;
using hub_testing::library;
using hub_testing::rect_of;

// Puts the hub's recent scores and room cards through a headless harness. Each test fills a Hub's
// manifest, view or rooms, draws frames through hub.body(), then reads what the draw left in
// hub.layout (rectangles, texts, page textures) and the actions collected in hub.got. A click is
// aimed at a rectangle recorded by an earlier frame, so frames have to be drawn before clicking.
// The sink hands out texture ids and keeps the uploaded names in order, which lets the thumbnail
// test compare the uploads.
struct CountingSink : library::TextureSink {
  library::TextureId upload(const std::string& name, const pdf::RgbaImage&) override {
    names.push_back(name);
    // Incremented before it is returned, so the first id is 101 and not 0, which the tests read as
    // no picture.
    return ++next;
  }
  void release(library::TextureId) override {}
  std::vector<std::string> names;
  library::TextureId next = 100;
};

// A key with no row gives 0 too, the same answer as a row whose page has no picture.
std::uint64_t texture_of(const std::vector<std::pair<std::string, std::uint64_t>>& rows, const std::string& key) {
  for (const auto& [k, t] : rows)
    if (k == key) return t;
  return 0;
}

TEST(LibraryHubFaces, RecentTilesOpenTheirScoreAndOfferToResumeWithinADay) {
  theme::testing::Harness h;
  Hub hub;
  auto body = hub.body();
  hub.ui.view = library::HubView::Recent;
  const auto now = static_cast<std::uint64_t>(std::time(nullptr));
  // An hour to either side of a full day: the badge has to be on for this score and off for the
  // next.
  hub.manifest.scores[0].last_opened = now - 23 * 3600;  // Autumn Leaves
  hub.manifest.scores[1].last_opened = now - 25 * 3600;  // Gymnopedie
  for (int i = 0; i < 8; ++i) {
    auto s = lib::ScoreRecord::new_(fmt::format("old{}", i), fmt::format("/scores/old{}.pdf", i), "");
    s.title = fmt::format("Old {}", i);
    // Each record is a second older than the one before, which leaves no ties in the order. With
    // the two above there are ten opened scores for eight places, so old6 and old7 drop out.
    s.last_opened = now - 30 * 86400 - static_cast<std::uint64_t>(i);
    hub.manifest.scores.push_back(s);
  }
  h.frame(body);
  h.frame(body);
  EXPECT_TRUE(hub.says("Recently opened"));
  ASSERT_EQ(hub.layout.recent_tiles.size(), 8u) << "the newest eight";
  EXPECT_EQ(hub.layout.recent_tiles[0].first, "a");
  EXPECT_EQ(hub.layout.recent_tiles[1].first, "b");
  EXPECT_FLOAT_EQ(hub.layout.recent_tiles[0].second.width(), 143);
  EXPECT_TRUE(hub.layout.recent_badges[0].second) << "opened 23 hours ago";
  EXPECT_FALSE(hub.layout.recent_badges[1].second) << "opened 25 hours ago";
  EXPECT_TRUE(hub.says("Gymnopedie"));
  h.click(centre(hub.layout.recent_tiles[1].second), body);
  ASSERT_FALSE(hub.got.empty());
  EXPECT_EQ(hub.got.back(), document_actions::LibraryAction{act::OpenScore{"b"}});
}

TEST(LibraryHubFaces, CardsTilesAndRoomPreviewsShowTheScoresFirstPage) {
  namespace fs = std::filesystem;
  theme::testing::Harness h({}, {1280, 1400});
  Hub hub;
  const std::string pdf = std::string(TESSALINE_SOURCE_DIR) + "/client/tests/fixtures/pdf/etude.pdf";
  std::ifstream in(pdf, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // Worked out from the fixture's own bytes, because this digest is what the checks below go by:
  // the texture names, the room's score and the cached file names all carry it.
  const std::string sha = lib::sha256_hex(std::string_view(bytes));
  hub.manifest.scores[0].file_path = pdf;
  hub.manifest.scores[0].sha256_hash = sha;
  hub.manifest.scores[0].last_opened = static_cast<std::uint64_t>(std::time(nullptr));
  // The process id keeps runs side by side out of each other's directory; leftovers under the same
  // name are removed so that the cache begins empty.
  const fs::path dir = fs::path(::testing::TempDir()) / fmt::format("hub_thumbs_{}", ::getpid());
  fs::remove_all(dir);
  CountingSink sink;
  // Up to 2000 rounds with a pause of 5 ms, so at least ten seconds pass before it gives up. The
  // poll comes before the frame, so a picture it brings in can be drawn in the same round. The
  // condition is asked once more at the end, since the last round may have met it.
  auto run_until = [&](const std::function<bool()>& done) {
    auto body = hub.body();
    for (int i = 0; i < 2000 && !done(); ++i) {
      hub.thumbnails->poll(sink);
      h.frame(body);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  };
  {
    // Without a cache every page is the plain sheet.
    h.frame(hub.body());
    EXPECT_EQ(texture_of(hub.layout.card_pages, "a"), 0u);
    library::ThumbnailCache cache(dir);
    // The body reads this pointer at each draw, so setting it is enough for the next frame to use
    // the cache.
    hub.thumbnails = &cache;
    ASSERT_TRUE(run_until([&] { return texture_of(hub.layout.card_pages, "a") != 0; }));
    // The whole list is compared: however many frames were drawn while waiting, the page is
    // uploaded once.
    EXPECT_EQ(sink.names, (std::vector<std::string>{"library_thumb_" + sha}));
    EXPECT_EQ(texture_of(hub.layout.card_pages, "b"), 0u) << "a record without a digest keeps the sheet";

    const std::uint64_t card_page = texture_of(hub.layout.card_pages, "a");
    hub.ui.view = library::HubView::Recent;
    h.frame(hub.body());
    EXPECT_EQ(texture_of(hub.layout.tile_pages, "a"), card_page)
        << "the tile shares the card's 240-pixel picture";

    // A room whose details name the score shows its page at the preview's width.
    api::RoomCard room;
    room.room_code = "KHDZRN5FXA";
    // The digest is all that links this room to the score; no title or composer is set.
    room.info.score_sha256 = sha;
    api::RoomCard other;
    other.room_code = "TRIO22";
    hub.rooms.cards = {room, other};
    hub.ui.view = library::HubView::Rooms;
    ASSERT_TRUE(run_until([&] { return texture_of(hub.layout.room_pages, "KHDZRN5FXA") != 0; }));
    // The wider picture is an upload of its own, told from the card's by the width after the @.
    EXPECT_EQ(sink.names.back(), "library_thumb_" + sha + "@720");
    EXPECT_EQ(texture_of(hub.layout.room_pages, "TRIO22"), 0u) << "no score of it here: the parchment";
    ASSERT_TRUE(start_page::room_art("KHDZRN5FXA"));
    // The hub outlives the cache, which is destroyed at the end of this block, so the pointer is
    // cleared first.
    hub.thumbnails = nullptr;
  }
  EXPECT_TRUE(fs::exists(dir / (sha + ".png")));
  EXPECT_TRUE(fs::exists(dir / (sha + "@720.png")));
  fs::remove_all(dir);
}

TEST(LibraryHubFaces, TheRecentFaceHasTheRecentRoomsBesideOrAboveTheScores) {
  for (const float width : {1280.0f, 700.0f}) {
    SCOPED_TRACE(width);
    theme::testing::Harness h({}, {width, 1400});
    Hub hub;
    hub.ui.view = library::HubView::Recent;
    theme::Rect rooms;
    int drawn = 0;
    // Takes the place of the real room list: it fills the width it is offered, 120 points high,
    // and keeps the rectangle it got for the comparison with the tiles.
    hub.recent_rooms = [&] {
      ++drawn;
      ImGui::Dummy({ImGui::GetContentRegionAvail().x, 120});
      rooms = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
               {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
    };
    auto body = hub.body();
    h.frame(body);
    h.frame(body);
    EXPECT_EQ(drawn, 2) << "once a frame";
    ASSERT_FALSE(hub.layout.recent_tiles.empty());
    const theme::Rect tile = hub.layout.recent_tiles[0].second;
    if (width > 1000) {
      EXPECT_LT(rooms.max.x, tile.min.x) << "the rooms in the left column";
      EXPECT_LT(tile.min.y, rooms.max.y) << "beside them";
    } else {
      EXPECT_LE(rooms.max.y + 16, tile.min.y) << "narrow: the rooms above, 16 points before the scores";
      EXPECT_GT(rooms.width(), tile.width() * 2);
    }
  }
}

TEST(LibraryHubFaces, RoomCardsSayWhoseRoomItIsAndKeepTheirRectangles) {
  theme::testing::Harness h({}, {1280, 1400});
  Hub hub;
  hub.ui.view = library::HubView::Rooms;
  api::RoomCard own;
  own.room_code = "OWN1";
  own.hosted = true;
  own.archived = true;
  api::RoomCard shared;
  shared.room_code = "SHR1";
  // Spaces only, so that a name which is not empty but blank is covered: the card must not say
  // "Owned by" with nothing after it.
  shared.owner_name = "   ";
  api::RoomCard ruiz;
  ruiz.room_code = "RUIZ1";
  ruiz.owner_name = "Ruiz";
  hub.rooms.cards = {own, shared, ruiz};
  auto body = hub.body();
  h.frame(body);
  h.frame(body);
  EXPECT_TRUE(hub.says("Your room \u00b7 Archived"));
  EXPECT_TRUE(hub.says("Shared with you")) << "a blank owner name";
  EXPECT_TRUE(hub.says("Owned by Ruiz"));
  const theme::Rect first = rect_of(hub.layout.room_open, "OWN1"), second = rect_of(hub.layout.room_open, "SHR1");
  ASSERT_TRUE(start_page::room_card_rect("OWN1"));
  // The rectangle kept under the room's code has to be the very one the layout reports.
  EXPECT_EQ(*start_page::room_card_rect("OWN1"), first);
  EXPECT_FLOAT_EQ(first.width(), second.width()) << "every card of a row is as wide as the list says";
  EXPECT_NEAR(second.min.x - first.max.x, 12, 0.5f);
  // The Info pill lies in the card's foot row, at its right end.
  const theme::Rect info = rect_of(hub.layout.room_info, "OWN1");
  EXPECT_GT(info.min.y, first.min.y + 148);
  EXPECT_LT(info.max.x, first.max.x);
  EXPECT_GT(info.max.x, first.max.x - 20);
  h.click(centre(info), body);
  ASSERT_TRUE(hub.ui.room_inspector);
  // The pill lies inside the card's own clickable rectangle, so an empty list proves that the
  // click did not reach the card as well.
  EXPECT_TRUE(hub.got.empty()) << "the pill opens the inspector only";
}

}  // namespace
}  // namespace client::app
