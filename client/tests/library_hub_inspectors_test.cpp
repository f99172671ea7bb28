// The library hub's inspectors in the headless harness: a room card's Info opens the room
// inspector, whose owner edits and saves it and which says who owns the room and when it was made,
// the inspectors' lists edited as chips with suggestions; and the star painter's geometry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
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

// Works the hub's room and score inspectors the way a user would and checks what they hand on. An
// inspector holds an edited copy of a room's info or of a score; clicks and typing change that
// copy, and the changes leave as actions in hub.got: a room's on Save, a score's as soon as they
// are made. Rectangles come from the last frame drawn, so a frame is drawn after each change of
// state before the next click. The star painter is tested on its own, by the shapes it returns.
TEST(LibraryHubFaces, RoomCardsWalkInAndTheOwnersInspectorSaves) {
  theme::testing::Harness h;
  Hub hub;
  auto body = hub.body();
  hub.ui.view = library::HubView::Rooms;
  // The signed-out text is checked first, while there are no cards; the body reads the flag anew
  // at each draw.
  hub.signed_in = false;
  h.frame(body);
  EXPECT_TRUE(hub.says("Sign in to see your rooms. They live on your account, so every device you sign in on shows "
                       "the same ones."));
  hub.signed_in = true;
  api::RoomCard own;
  // A code no other test of this program draws a card of: the rooms' art is kept for the process.
  own.room_code = "XNZD5RKHFA";
  own.hosted = true;
  own.info.title = "Bach partita";
  own.members = {"kim", "lou"};
  api::RoomCard theirs;
  theirs.room_code = "TRIO22";
  theirs.owner_name = "Ruiz";
  hub.rooms.cards = {own, theirs};
  // Taken before the first draw with the card, so that the art found afterwards must come from
  // this test's frames.
  EXPECT_FALSE(start_page::room_art("XNZD5RKHFA")) << "no card of it drawn yet";
  h.frame(body);
  h.frame(body);
  EXPECT_TRUE(hub.says("Your room"));
  EXPECT_TRUE(hub.says("Owned by Ruiz"));
  // Each card painted its room's preview: the room's monogram and who plays in it.
  const auto art = start_page::room_art("XNZD5RKHFA");
  ASSERT_TRUE(art);
  EXPECT_FLOAT_EQ(art->rect.height(), 148);
  EXPECT_FALSE(art->score_picture) << "no score of it here: the parchment";
  EXPECT_TRUE(art->code) << "titled by its info, so the code is drawn too";
  // This card has no owner name, so the line is made of the two members alone.
  EXPECT_EQ(art->collaborators, "kim & lou");
  EXPECT_EQ(art->avatars.size(), 2u);
  ASSERT_TRUE(start_page::room_art("TRIO22"));
  // Here it is the other way round: an owner and no members, so the one name stands without a
  // joining sign.
  EXPECT_EQ(start_page::room_art("TRIO22")->collaborators, "Ruiz") << "the owner, then the members";
  h.click(centre(rect_of(hub.layout.room_open, "TRIO22")), body);
  EXPECT_EQ(hub.got.back(), document_actions::LibraryAction{act::WalkIntoRoom{"TRIO22"}});

  // The cards in hub.rooms stay as they are; the query alone hides them at the draw.
  hub.ui.room_query = "nothing like it";
  h.frame(body);
  EXPECT_TRUE(hub.says("No rooms match. Rooms are searched by title, code, composer, genre, tag, key and owner."));
  // The cards have to be drawn again before the Info pill can be found and clicked.
  hub.ui.room_query.clear();
  h.frame(body);
  h.click(centre(rect_of(hub.layout.room_info, "XNZD5RKHFA")), body);
  ASSERT_TRUE(hub.ui.room_inspector);
  h.frame(body);
  // The list already holds the walk into the other room, so the checks compare sizes and do not
  // ask for an empty list.
  const std::size_t before = hub.got.size();
  h.click(centre(hub.layout.room_inspector_save), body);
  EXPECT_EQ(hub.got.size(), before) << "nothing edited: Save is off";
  hub.ui.room_inspector->edited.title = "Partita No. 2";
  h.frame(body);
  h.click(centre(hub.layout.room_inspector_save), body);
  ASSERT_EQ(hub.got.size(), before + 1);
  // Built from the room's own info with only the title changed: Save hands on the whole info, and
  // the members of it that were not edited must come through unchanged.
  api::RoomInfo saved = own.info;
  saved.title = "Partita No. 2";
  const document_actions::LibraryAction save = act::SaveRoomInfo{"XNZD5RKHFA", saved};
  EXPECT_EQ(hub.got.back(), save);
  // The participants sit under the lists, past the inspector's fold: scrolled to first.
  h.move(centre(hub.layout.room_inspector));
  for (int i = 0; i < 6; ++i) {
    // Set again for each frame, because ImGui clears the wheel at the end of a frame.
    ImGui::GetIO().MouseWheel = -1;
    h.frame(body);
  }
  // The Save button marks the lower edge of what can be clicked: a face further down would be out
  // of view, and the click would not reach it.
  ASSERT_LE(rect_of(hub.layout.room_members, "lou").max.y, hub.layout.room_inspector_save.min.y)
      << "the faces scrolled into view";
  h.click(centre(rect_of(hub.layout.room_members, "lou")), body);
  EXPECT_EQ(hub.got.back(), document_actions::LibraryAction{act::ShowPerson{"lou"}});
  EXPECT_FALSE(hub.ui.room_inspector) << "a face leads away from the inspector";
}

TEST(LibraryHubFaces, ALiveRoomsDotAsksForItsNextPictureWithinEightyMilliseconds) {
  theme::testing::Harness h;
  Hub hub;
  hub.ui.view = library::HubView::Rooms;
  // Neither room is hosted or has members; the only difference that matters here is that one code
  // is in the live set.
  api::RoomCard quiet, busy;
  quiet.room_code = "QUIET7";
  busy.room_code = "BUSY77";
  hub.rooms.cards = {quiet};
  std::set<std::string> live = {"BUSY77"};
  // Hub::body() passes no live set, so this test builds its own RoomsOnline; it reads hub.rooms at
  // each draw, which lets the cards be changed between frames.
  auto body = [&] {
    library_window::RoomsOnline online{&hub.rooms, true, &live, nullptr, {}};
    if (auto a = library_window::render_library(hub.manifest, hub.ui, 0, hub.layout, online)) hub.got.push_back(*a);
  };
  h.frame(body);
  h.frame(body);
  const auto idle = theme::repaint_after_due();
  // Either no repaint is due at all or it is later than the 0.08 seconds of the pulse. Without
  // this the last check could be met by something else that animates.
  EXPECT_TRUE(!idle || *idle > 0.08) << "no live room: nothing animates";
  hub.rooms.cards = {quiet, busy};
  h.frame(body);
  const auto due = theme::repaint_after_due();
  ASSERT_TRUE(due) << "the dot of a room with someone in it pulses";
  // The time is in seconds: 0.08 is the 80 milliseconds of the test's name.
  EXPECT_LE(*due, 0.08);
}

TEST(LibraryHubFaces, TheInspectorsListsAreChipsWithAnEntryAndSuggestions) {
  theme::testing::Harness h;
  Hub hub;
  auto body = hub.body();
  // Set directly instead of through a card's Info, with a copy of the stored score.
  hub.ui.inspector = library::InspectorState::new_(hub.manifest.scores[0]);  // Autumn Leaves, by Kosma
  h.frame(body);
  h.frame(body);
  // Chips are keyed by list and value, as in "composer:Kosma", and the entry fields by the list
  // alone.
  ASSERT_GT(rect_of(hub.layout.tokens, "composer:Kosma").width(), 0);
  ASSERT_GT(rect_of(hub.layout.token_fields, "arranger").width(), 0);
  // What is typed is matched against the library's composers; a suggestion is added at once.
  hub.ui.inspector->composer_input = "SAT";
  h.frame(body);
  ASSERT_GT(rect_of(hub.layout.token_suggestions, "composer:Satie").width(), 0);
  EXPECT_EQ(rect_of(hub.layout.token_suggestions, "composer:Kosma").width(), 0) << "listed already";
  h.click(centre(rect_of(hub.layout.token_suggestions, "composer:Satie")), body);
  ASSERT_FALSE(hub.got.empty());
  // Points into hub.got and holds only until the next action is added, which may move the entries;
  // it is fetched anew after the later clicks.
  auto* replaced = std::get_if<act::ReplaceScore>(&hub.got.back());
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->record.composers, (std::vector<std::string>{"Kosma", "Satie"}));
  EXPECT_TRUE(hub.ui.inspector->composer_input.empty());
  // A tag typed and added with the button is kept as its slug; a chip's click removes its name.
  hub.ui.inspector->tag_input = "Bossa Nova!";
  h.frame(body);
  // The body scrolls: the tags lie below its fold.
  h.move(centre(rect_of(hub.layout.tokens, "composer:Kosma")));
  ImGui::GetIO().MouseWheel = -2;
  h.frame(body);
  h.frame(body);
  h.click(centre(rect_of(hub.layout.token_add, "tag")), body);
  // "Bossa Nova!" becomes "bossa-nova": lower case, a hyphen for the space, the exclamation mark
  // dropped.
  EXPECT_EQ(hub.ui.inspector->edited.tags, (std::vector<std::string>{"bossa-nova"}));
  h.frame(body);
  ASSERT_GT(rect_of(hub.layout.tokens, "tag:bossa-nova").width(), 0);
  // Kosma goes and Satie stays, so the removal takes the clicked chip and does not empty the list.
  h.click(centre(rect_of(hub.layout.tokens, "composer:Kosma")), body);
  EXPECT_EQ(hub.ui.inspector->edited.composers, (std::vector<std::string>{"Satie"}));
  replaced = std::get_if<act::ReplaceScore>(&hub.got.back());
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->record.composers, (std::vector<std::string>{"Satie"}));
  // The entry is the theme's field, 150 by 28 points; Enter commits what was typed into it.
  h.frame(body);
  // Looked up after a fresh frame, since removing a chip can move the field that stands with the
  // chips.
  const theme::Rect field = rect_of(hub.layout.token_fields, "composer");
  EXPECT_FLOAT_EQ(field.width(), 150);
  EXPECT_FLOAT_EQ(field.height(), 28);
  h.click(centre(field), body);
  // The characters wait in ImGui's input queue and reach the focused field in the next frame.
  ImGui::GetIO().AddInputCharactersUTF8(" Ravel ");
  h.frame(body);
  EXPECT_EQ(hub.ui.inspector->composer_input, " Ravel ");
  h.tap(ImGuiKey_Enter, body);
  // The spaces around the name are kept while typing and trimmed when Enter commits it: " Ravel "
  // is added as "Ravel".
  EXPECT_EQ(hub.ui.inspector->edited.composers, (std::vector<std::string>{"Satie", "Ravel"}));
  EXPECT_TRUE(hub.ui.inspector->composer_input.empty());
}

// The score inspector hands on each edit once, in the frame it is made, as the whole edited copy:
// marked as confirmed by the user unless only the confidence changed; what changed in the library
// meanwhile is no edit of the user's.
TEST(LibraryHubFaces, TheScoreInspectorHandsOnEachEditOnce) {
  using Conf = lib::MetadataConfidence;
  // One row of the table: the confidence the score starts with, what is done to it, and what must
  // hold two frames later.
  struct Case {
    const char* name;
    Conf confidence;
    // What the user does (or what happens to the stored record) once the inspector shows.
    std::function<void(theme::testing::Harness&, Hub&, const std::function<void()>&)> act;
    // Whether one ReplaceScore is expected; without it there must be none at all.
    bool replaced;
    // The confidence of the record in the manifest at the end, whether an edit or the act itself
    // put it there.
    Conf stored_confidence;
    bool still_open;
  };
  const Case cases[] = {
      {"Confirm changes the confidence alone", Conf::Inferred,
       [](auto& h, Hub& hub, const auto& body) { h.click(centre(hub.layout.inspector_confirm), body); }, true,
       Conf::UserVerified, true},
      {"a letter typed in the title confirms too", Conf::High,
       [](auto& h, Hub& hub, const auto& body) {
         h.click(centre(hub.layout.inspector_title), body);
         ImGui::GetIO().AddInputCharactersUTF8("x");
         h.frame(body);
       },
       true, Conf::UserVerified, true},
      {"an edit of the same frame as Done is handed on", Conf::Uncertain,
       [](auto& h, Hub& hub, const auto& body) {
         // No frame is drawn between the edit and the click on Done, so closing must not lose a
         // change that has not been handed on yet.
         hub.ui.inspector->edited.rating = 5;
         h.click(centre(hub.layout.inspector_close), body);
       },
       true, Conf::UserVerified, false},
      {"an opening meanwhile is no edit", Conf::Inferred,
       [](auto& h, Hub& hub, const auto& body) {
         // Changes the stored record and leaves the inspector's copies alone. An inspector that
         // measured its copy against the manifest would take the difference for an edit and write
         // the old values back.
         hub.manifest.scores[0].last_opened = 99;
         hub.manifest.scores[0].confidence = Conf::High;
         h.frame(body);
       },
       false, Conf::High, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    theme::testing::Harness h;
    Hub hub;
    // Set before the inspector is made, because new_ starts from the record as it is then.
    hub.manifest.scores[0].confidence = c.confidence;
    hub.ui.inspector = library::InspectorState::new_(hub.manifest.scores[0]);
    const std::string title = hub.manifest.scores[0].title;
    // As the application does: a handed-on edit is stored, and is the copy the next is measured by.
    std::size_t seen = 0;
    auto draw = hub.body();
    auto body = [&] {
      draw();
      // The index goes on from where the last frame stopped, so each action is stored once, while
      // hub.got keeps them all for the count at the end.
      for (; seen < hub.got.size(); ++seen)
        if (const auto* r = std::get_if<act::ReplaceScore>(&hub.got[seen])) {
          hub.manifest.scores[0] = r->record;
          // Without the new base the edited copy would go on differing from it, and the same edit
          // would be handed on in each further frame. After Done there is no inspector left to
          // update.
          if (hub.ui.inspector) hub.ui.inspector->base = r->record;
        }
    };
    h.frame(body);
    h.frame(body);
    EXPECT_EQ(hub.layout.inspector_confirm.width() > 0, c.confidence == Conf::High || c.confidence == Conf::Inferred)
        << "the banner only for what was read from the file";
    ASSERT_TRUE(hub.got.empty()) << "opening edits nothing";
    c.act(h, hub, body);
    // Two frames more than the act needs, to bring out an edit that is handed on again.
    h.frame(body);
    h.frame(body);
    std::size_t replaced = 0;
    // A bool adds 0 or 1, so this counts the replacements among all the actions.
    for (const auto& a : hub.got) replaced += std::holds_alternative<act::ReplaceScore>(a);
    EXPECT_EQ(replaced, c.replaced ? 1u : 0u) << "once, not every frame";
    EXPECT_EQ(hub.manifest.scores[0].confidence, c.stored_confidence);
    EXPECT_EQ(hub.ui.inspector.has_value(), c.still_open);
    // Of the four cases only Confirm starts as Inferred and expects a replacement.
    if (c.confidence == Conf::Inferred && c.replaced) {
      EXPECT_EQ(hub.manifest.scores[0].title, title) << "nothing else changed";
    }
  }
}

TEST(LibraryHubFaces, TheRoomInspectorSaysWhoOwnsItAndWhenItWasMade) {
  theme::testing::Harness h;
  Hub hub;
  auto body = hub.body();
  hub.ui.view = library::HubView::Rooms;
  api::RoomCard theirs;
  theirs.room_code = "TRIO22";
  // The spaces must be trimmed both for the "Owned by" line and for the comparison with the member
  // "Ruiz", or the owner would get two faces.
  theirs.owner_name = " Ruiz ";
  // Midnight UTC on 3 March 2025, in milliseconds; in a time zone behind UTC the same moment is
  // still 2 March.
  theirs.created_ms = 1740960000000;
  theirs.info.composers = {"Bach"};
  theirs.info.tags = {"baroque", "trio"};
  theirs.members = {"Ruiz", "ann"};
  api::RoomCard own;
  own.room_code = "KHDZRN5FXA";
  // No creation time and no owner name are set, which leads to the "unknown" and "Nobody else
  // yet." checks below.
  own.hosted = true;
  own.info.composers = {"Bach"};
  for (const api::RoomCard& card : {theirs, own}) {
    SCOPED_TRACE(card.room_code);
    hub.ui.room_inspector = library::RoomInspectorState::new_(card);
    // Emptied so that no rectangle or text of the card before can meet a check for this one.
    hub.layout = {};
    h.frame(body);
    h.frame(body);
    if (!card.hosted) {
      EXPECT_TRUE(hub.says("Owned by Ruiz"));
      EXPECT_TRUE(hub.says("Created 3 Mar 2025"));
      EXPECT_TRUE(hub.says("Bach"));
      EXPECT_TRUE(hub.says("#baroque, #trio")) << "a viewer reads the tags as one line";
      EXPECT_TRUE(hub.says("\u2014")) << "no notes: a dash";
      EXPECT_TRUE(hub.says("Only the owner can change this room's info."));
      EXPECT_TRUE(hub.says("TRIO22")) << "no title and no name: the code heads the window";
      EXPECT_TRUE(hub.says("Ruiz")) << "the owner among the participants";
      EXPECT_TRUE(hub.layout.tokens.empty()) << "only the owner edits";
      EXPECT_TRUE(hub.layout.room_difficulty.empty());
      EXPECT_EQ(hub.layout.room_inspector_save.width(), 0) << "no Save for a viewer";
      EXPECT_EQ(std::count_if(hub.layout.room_members.begin(), hub.layout.room_members.end(),
                              [](const auto& m) { return m.first == "Ruiz"; }),
                1)
          << "the owner listed among the members is one face";
      const std::size_t before = hub.got.size();
      h.click(centre(rect_of(hub.layout.room_members, "ann")), body);
      EXPECT_EQ(hub.got.size(), before) << "a viewer's faces lead nowhere";
      EXPECT_TRUE(hub.ui.room_inspector) << "and the inspector stays";
    } else {
      EXPECT_TRUE(hub.says("Owned by you"));
      EXPECT_TRUE(hub.says("Created: unknown"));
      EXPECT_TRUE(hub.says("Nobody else yet.")) << "no owner name and no members";
      // The third difficulty chip, clicked twice, sets the difficulty and clears it again.
      h.click(centre(hub.layout.room_difficulty.at(2)), body);
      // The chips count from index 0 and the difficulties from 1, so index 2 sets 3; 0 stands for
      // none.
      EXPECT_EQ(hub.ui.room_inspector->edited.difficulty, 3);
      h.click(centre(hub.layout.room_difficulty.at(2)), body);
      EXPECT_EQ(hub.ui.room_inspector->edited.difficulty, 0);
      EXPECT_GT(rect_of(hub.layout.tokens, "composer:Bach").width(), 0);
      h.click(centre(rect_of(hub.layout.tokens, "composer:Bach")), body);
      EXPECT_TRUE(hub.ui.room_inspector->edited.composers.empty());
    }
  }
}

TEST(LibraryStars, TheRowAndItsStars) {
  // Five stars of 11 points take 55 of the 63; the other 8 are the room between them.
  EXPECT_EQ(library::stars_width(11), 63);
  const auto filled = library::paint_star(true, theme::rgb(1, 2, 3), 10, 10, 5);
  const auto outlined = library::paint_star(false, theme::rgb(1, 2, 3), 10, 10, 5);
  ASSERT_EQ(filled.size(), 6u) << "the pentagon and five tips";
  ASSERT_EQ(outlined.size(), 1u);
  const auto& path = std::get<theme::PathShape>(outlined[0]);
  ASSERT_EQ(path.points.size(), 11u);
  // Five tips and five notches make ten points; the eleventh repeats the first to close the line.
  EXPECT_EQ(path.points.front(), path.points.back()) << "the outline closes on the top tip";
  EXPECT_NEAR(path.points[0].x, 10, 1e-4);
  // The centre is (10, 10) and the radius 5, and y grows downwards, so the top tip is at (10, 5).
  EXPECT_NEAR(path.points[0].y, 5, 1e-4);
  for (std::size_t tip = 0; tip < 5; ++tip) {
    // The pentagon comes first among the filled shapes, so a tip's shape is one further on, with
    // the tip as its middle point. The outline has its tips at the even places: for tip 2 that
    // compares filled[3] with point 4.
    const auto& t = std::get<theme::PathShape>(filled[tip + 1]).points[1];
    EXPECT_NEAR(t.x, path.points[tip * 2].x, 1e-4);
    EXPECT_NEAR(t.y, path.points[tip * 2].y, 1e-4);
  }
  const theme::Tokens p = theme::tokens_for(theme::AppTheme::SonataGold);
  // Counts filled stars by their pentagons: closed, five points, filled with the accent colour. An
  // outlined star is a path of eleven points and is not counted.
  auto count_filled = [&](std::uint8_t rating) {
    const auto shapes = library::stars_shapes({0, 0}, rating, 11, p);
    return std::count_if(shapes.begin(), shapes.end(), [&](const theme::Shape& s) {
      const auto* path = std::get_if<theme::PathShape>(&s);
      return path && path->closed && path->fill == p.accent && path->points.size() == 5;
    });
  };
  EXPECT_EQ(count_filled(0), 0);
  EXPECT_EQ(count_filled(3), 3);
  // A rating above the scale fills the five stars and no more.
  EXPECT_EQ(count_filled(9), 5);
}

}  // namespace
}  // namespace client::app
