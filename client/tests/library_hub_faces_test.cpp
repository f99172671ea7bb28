// The library hub's faces in the headless harness: the Recent, Library and Rooms chips, the
// score table with its stars, the danger strips, the batch-tag bar and the room-pick banner. The
// recent tiles and rooms, the room cards and the first pages are in
// library_hub_faces_recent_test.cpp.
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

TEST(LibraryHubFaces, TheRoomsChipSearchesOnceAndTheOtherFacesShowOnlyTheChips) {
  theme::testing::Harness h;
  Hub hub;
  auto body = hub.body();
  h.frame(body);
  h.frame(body);
  EXPECT_GT(hub.layout.add_scores.width(), 0) << "the Library face has the library's buttons";
  // Set before the chip is clicked, since the search it raises carries the text that stands in the
  // query at that moment.
  hub.ui.room_query = "trio";
  h.click(centre(hub.layout.face_rooms), body);
  ASSERT_EQ(hub.got.size(), 1u);
  EXPECT_EQ(hub.got[0], document_actions::LibraryAction{act::SearchRooms{"trio"}});
  EXPECT_EQ(hub.ui.view, library::HubView::Rooms);
  EXPECT_EQ(hub.layout.add_scores.width(), 0) << "the Rooms face's header holds only the chips";
  h.click(centre(hub.layout.face_rooms), body);
  EXPECT_EQ(hub.got.size(), 1u) << "a click on the face shown asks nothing";
  // Leaving for another face and coming back counts as a new arrival, so the search is asked a
  // second time.
  h.click(centre(hub.layout.face_library), body);
  h.click(centre(hub.layout.face_rooms), body);
  EXPECT_EQ(hub.got.size(), 2u);
  h.click(centre(hub.layout.face_recent), body);
  EXPECT_EQ(hub.ui.view, library::HubView::Recent);
  EXPECT_TRUE(hub.says("Starter scores")) << "nothing opened yet: the sample is offered";
  // Of the two scores in the tests' library only "b" is marked as a sample.
  EXPECT_EQ(hub.layout.listed, std::vector<std::string>{"b"});
}

TEST(LibraryHubFaces, TheTableListsTheScoresAndATitleOpensOne) {
  theme::testing::Harness h;
  Hub hub;
  auto body = hub.body();
  h.frame(body);
  h.frame(body);
  EXPECT_TRUE(hub.says("Unknown composer") || hub.says("Kosma")) << "cards show the composers";
  h.click(centre(hub.layout.layout_table), body);
  EXPECT_EQ(hub.ui.layout, library::ScoreLayout::Table);
  // The click has only switched the layout; this frame makes sure the table's headings and title
  // rectangles are there to be read.
  h.frame(body);
  for (const char* head : {"Title", "Composer", "Key", "Rating", "Diff.", "Time"}) EXPECT_TRUE(hub.says(head)) << head;
  const theme::Rect title = rect_of(hub.layout.table_titles, "a");
  ASSERT_GT(title.width(), 0);
  h.click(centre(title), body);
  ASSERT_FALSE(hub.got.empty());
  EXPECT_EQ(hub.got.back(), document_actions::LibraryAction{act::OpenScore{"a"}});
  EXPECT_TRUE(hub.layout.copy_to_room.empty()) << "Copy to Room waits for an account";
  hub.ui.can_copy_to_room = true;
  // The flag is read while drawing, so the copy buttons have rectangles only after this frame.
  h.frame(body);
  h.click(centre(rect_of(hub.layout.copy_to_room, "b")), body);
  EXPECT_EQ(hub.got.back(), document_actions::LibraryAction{act::CopyToRoom{"b"}});
}

TEST(LibraryHubFaces, ACardsClickGoesToThePillUnderThePointerElseOpensTheScore) {
  theme::testing::Harness h;
  Hub hub;
  hub.ui.can_copy_to_room = true;
  // The score stays in the manifest with its file marked as gone: its card loses Copy to Room but
  // must still open.
  hub.manifest.scores[1].missing = true;  // Gymnopedie's file is gone
  // Six tags against the four the card shows, so "e" and "f" have to be left out of the line
  // checked below.
  hub.manifest.scores[0].tags = {"a", "b", "c", "d", "e", "f"};
  auto body = hub.body();
  h.frame(body);
  h.frame(body);
  ASSERT_GT(rect_of(hub.layout.cards, "a").width(), 0);
  EXPECT_GT(rect_of(hub.layout.copy_to_room, "a").width(), 0);
  // rect_of gives an empty rectangle for a key with no row, so a width of 0 means the button was
  // not drawn.
  EXPECT_EQ(rect_of(hub.layout.copy_to_room, "b").width(), 0) << "no Copy to Room for a missing file";
  EXPECT_TRUE(hub.says("File missing"));
  EXPECT_TRUE(hub.says("#a #b #c #d")) << "the first four tags";
  h.click(centre(rect_of(hub.layout.details, "a")), body);
  // The Info pill sits on a card that opens its score when clicked, so an empty list also shows
  // that the card did not take the click.
  EXPECT_TRUE(hub.got.empty()) << "Info raises no action";
  ASSERT_TRUE(hub.ui.inspector);
  EXPECT_EQ(hub.ui.inspector->score_id, "a");
  // Closed, with a frame drawn after it, so that the next click is made on the cards with no
  // inspector open.
  hub.ui.inspector.reset();
  h.frame(body);
  h.click(centre(rect_of(hub.layout.copy_to_room, "a")), body);
  ASSERT_EQ(hub.got.size(), 1u);
  EXPECT_EQ(hub.got.back(), document_actions::LibraryAction{act::CopyToRoom{"a"}});
  const theme::Rect card = rect_of(hub.layout.cards, "b");
  h.click({card.center().x, card.min.y + 90}, body);  // the empty middle of the card
  // Exactly one more than before: the click opens the score and raises nothing else.
  ASSERT_EQ(hub.got.size(), 2u);
  EXPECT_EQ(hub.got.back(), document_actions::LibraryAction{act::OpenScore{"b"}}) << "a missing file opens too";
}

TEST(LibraryHubFaces, StripsBannerAndBatchTagRaiseTheirActions) {
  theme::testing::Harness h;
  Hub hub;
  auto body = hub.body();
  // All three are set at once, so the strips and the banner have to share the page and each answer
  // its own button.
  hub.ui.pending_delete = "a";
  hub.ui.confirm_reset = true;
  hub.ui.picking_room_score = true;
  h.frame(body);
  h.frame(body);
  ASSERT_GT(hub.layout.confirm_delete.width(), 0);
  ASSERT_GT(hub.layout.confirm_reset.width(), 0);
  EXPECT_LT(hub.layout.confirm_delete.max.y, hub.layout.confirm_reset.min.y) << "the delete strip comes first";
  EXPECT_GE(hub.layout.confirm_delete.height(), 34);
  h.click(centre(hub.layout.confirm_delete), body);
  EXPECT_EQ(hub.got.back(), document_actions::LibraryAction{act::RemoveScore{"a"}});
  // The strip's state is cleared together with raising the action; otherwise the strip would still
  // stand there in the next frame.
  EXPECT_FALSE(hub.ui.pending_delete);
  h.frame(body);  // the reset strip moves up into the place of the delete strip
  h.click(centre(hub.layout.confirm_reset), body);
  EXPECT_EQ(hub.got.back(), document_actions::LibraryAction{act::ResetSamples{}});
  EXPECT_TRUE(hub.says("Pick a score to host a room"));
  h.click(centre(hub.layout.cancel_room_pick), body);
  EXPECT_EQ(hub.got.back(), document_actions::LibraryAction{act::CancelHostPick{}});

  hub.ui.set_category(hub.manifest, library::LibraryCategory::Folders);
  h.frame(body);
  // The right click opens the folder's menu, and the frame after it records the rectangles of the
  // entries, which are looked up by their full label, ellipsis included.
  h.right_click(centre(rect_of(hub.layout.folders, "Jazz")), body);
  h.frame(body);
  h.click(centre(rect_of(hub.layout.folder_menu, "Batch Tag Folder\u2026")), body);
  ASSERT_TRUE(hub.ui.batch_tag);
  h.frame(body);  // the bar stands above the tree: it shows from the next frame
  EXPECT_TRUE(hub.says("Tag everything in Jazz:"));
  // The pair's second half is the text of the entry; its first names the folder. Written here
  // directly in place of typing.
  hub.ui.batch_tag->second = "#duo, #etudes,, # baroque";
  h.frame(body);
  h.click(centre(hub.layout.apply_batch_tag), body);
  // The text is cut at the commas and trimmed: "#duo" and "#etudes" keep their sign, the empty
  // piece between the two commas is dropped, and "# baroque", with a space after the sign, becomes
  // "baroque".
  const document_actions::LibraryAction tagged = act::TagFolder{"Jazz", {"#duo", "#etudes", "baroque"}};
  EXPECT_EQ(hub.got.back(), tagged);
  EXPECT_FALSE(hub.ui.batch_tag) << "Apply closes the bar";
}

}  // namespace
}  // namespace client::app
