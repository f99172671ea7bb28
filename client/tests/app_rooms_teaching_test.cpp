// The rooms of a teacher through the application object in the headless window: a found update
// stops hosting and joining, leaving a lesson offers the recap, a library score hosted, the
// comments panel, the roster card and window, the dwell signs, and the toolbox's Close key in a
// lesson.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include <unistd.h>

#include "base/src/uuid.hpp"
#include "client/src/api/account.hpp"
#include "client/src/account/account.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/practice/speed_trap.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/rooms/recap_modal.hpp"
#include "client/src/rooms/roster_api.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/tests/app_rooms_start_support.hpp"
#include "client/tests/frame_board_support.hpp"
#include "client/tests/toolkit_support.hpp"
#include "tests/support/eventually.hpp"

#include "imgui_internal.h"

namespace client::app {
namespace {

namespace sh = platform::shell;
using rooms_start_support::BlankScore;
using rooms_start_support::Window;

// Ann's account, signed in with this token.
void sign_in_ann(Window& w, const char* token) {
  api::Identity id;
  id.token = token;
  id.email = "ann@example.com";
  id.username = "ann";
  id.display_name = "Ann Lee";
  w.sign_in(id);
}

// A comment of Ann's in the open room's document.
void ann_comments(Window& w, const char* text) {
  model::CommentData c;
  c.id = base::uuid_v7();
  c.author = "ann";
  c.text = text;
  c.timestamp = 1766000000000;
  rooms::write_comment(*w.app, c, false);
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// A newer version found and not yet installed keeps rooms from starting, hosted or joined: the
// update window opens and the user is told; every other update state lets them go on.
TEST(AppRoomsStart, AFoundUpdateStopsHostingAndJoiningUntilItIsInstalled) {
  namespace up = modal_router::update;
  struct Case {
    const char* name;
    modal_router::UpdateStatus status;
    bool blocks;
  };
  const Case cases[] = {
      {"idle", up::Idle{}, false},
      {"checking", up::Checking{}, false},
      {"up to date", up::UpToDate{"0.2.0"}, false},
      {"failed", up::Failed{"offline"}, false},
      {"available", up::Available{"0.3.0", "https://tessaline.app/d", ""}, true},
      {"downloading", up::Downloading{"", 40}, true},
      {"ready", up::ReadyToInstall{}, true},
      {"finishing", up::FinishInstall{"restart"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BlankScore score("app_rooms_update_");
    Window w;
    w.set_update_status(c.status);
    ASSERT_TRUE(w.open(score.pdf));
    room_share::share_room_with_code(*w.app, "UPDATE0001", "Gate");
    EXPECT_EQ(w.room() != nullptr, !c.blocks);
    EXPECT_EQ(w.update_window_shown(), c.blocks);
    const auto ids = w.history_ids();
    EXPECT_EQ(std::any_of(ids.begin(), ids.end(), [](const auto& id) { return id == "UPDATE0001"; }), !c.blocks)
        << "a refused room is not remembered";
    if (c.blocks) {
      ASSERT_FALSE(w.toasts().empty());
      EXPECT_EQ(w.toasts().back(), "An update is required to share or join collaborative rooms.");
    }
    Window joiner;
    joiner.set_update_status(c.status);
    joiner.start_join("UPDATE0002");
    EXPECT_EQ(joiner.room() != nullptr, !c.blocks);
    EXPECT_EQ(joiner.update_window_shown(), c.blocks);
    if (c.blocks) {
      // The status message is what the user sees: the board's toast.
      ASSERT_FALSE(joiner.toasts().empty());
      EXPECT_EQ(joiner.toasts().back(), "An update is required to join collaborative rooms.");
    }
  }
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// The room pill offers the host "Start Presenting"; once presenting, "Stop Presenting" ends it.
TEST(AppRoomsStart, TheRoomPillStartsAndStopsTheHostsPresenting) {
  const BlankScore score("app_rooms_present_");
  Window w;
  sign_in_ann(w, "tok-present");
  ASSERT_TRUE(w.open(score.pdf));
  room_share::share_room_with_code(*w.app, "PRESENT001", "Minuet lesson");
  ASSERT_TRUE(test_support::eventually([&] {
    w.frames(1);
    return w.pages_drawn();
  }));
  const auto presenter = [&] { return w.app->rooms->presenter.get_active_presenter(rooms::presenter_room(*w.app)); };
  EXPECT_EQ(presenter(), std::nullopt);
  EXPECT_TRUE(w.app->rooms->presenter.follow.presenting_suspended) << "hosting suspends presenting until a crowning";
  w.frames(2);
  // The pill holds the one button (no mutes run): "Start Presenting", then "Stop Presenting".
  const auto pill = [&] { return ui::chrome::rect_of(ImGui::GetCurrentContext(), "room_pill"); };
  ASSERT_TRUE(pill()) << "the host's room pill offers Start Presenting";
  w.click(*pill());
  ASSERT_TRUE(presenter().has_value()) << "the host presents";
  EXPECT_EQ(*presenter(), w.app->local_user());
  EXPECT_FALSE(w.app->rooms->presenter.follow.presenting_suspended) << "the crowning ends the suspension";
  w.frames(2);
  ASSERT_TRUE(pill()) << "the presenter's pill offers Stop Presenting";
  w.click(*pill());
  EXPECT_EQ(presenter().value_or(""), "") << "the presenting ended";
}

// A host with no name to present under (not signed in, no user name) is told why the press did
// nothing and is offered the sign-in from the room; the room stays.
TEST(AppRoomsStart, StartPresentingWithoutANameSaysWhyAndOffersTheSignIn) {
  const BlankScore score("app_rooms_present_anon_");
  Window w;
  w.set_username("");
  ASSERT_TRUE(w.open(score.pdf));
  room_share::share_room_with_code(*w.app, "PRESENT002", "Minuet lesson");
  ASSERT_TRUE(test_support::eventually([&] {
    w.frames(1);
    return w.pages_drawn();
  }));
  ASSERT_EQ(w.app->local_participant_name(), "");
  w.frames(2);
  const auto pill = ui::chrome::rect_of(ImGui::GetCurrentContext(), "room_pill");
  ASSERT_TRUE(pill) << "the host's room pill offers Start Presenting";
  w.click(*pill);
  ASSERT_FALSE(w.toasts().empty());
  EXPECT_EQ(w.toasts().back(), rooms_frame::kSignInToPresent);
  EXPECT_TRUE(w.app->account->sign_in_open) << "the sign-in is offered";
  EXPECT_NE(w.room(), nullptr) << "the room stays";
  EXPECT_EQ(w.app->rooms->presenter.get_active_presenter(rooms::presenter_room(*w.app)), std::nullopt);
}

// The toolbox's Close key, clicked where it settles: the page comes from the loader's thread and
// the toolbox moves when it arrives.
void click_close_key(Window& w) {
  ASSERT_TRUE(test_support::eventually([&] {
    w.frames(1);
    return w.pages_drawn();
  }));
  std::optional<theme::Rect> key;
  for (int i = 0; i < 60; ++i) {
    const auto before = ui::chrome::rect_of(ImGui::GetCurrentContext(), "close_document");
    w.frames(1);
    key = ui::chrome::rect_of(ImGui::GetCurrentContext(), "close_document");
    if (before && key && before->min.x == key->min.x && before->min.y == key->min.y) break;
  }
  ASSERT_TRUE(key.has_value()) << "the toolbox shows its Close key";
  w.click(*key);
}

// The score hosted as a room with one mark made in it, and no file of the score's own beside it:
// the path that file would have.
std::filesystem::path host_with_a_mark(Window& w, const BlankScore& score, const char* code) {
  EXPECT_TRUE(w.open(score.pdf));
  room_share::share_room_with_code(*w.app, code, "Minuet lesson");
  EXPECT_NE(w.room(), nullptr);
  frame_testing::put_stroke(*w.app, 0, "room-stroke");
  w.frames(1);
  const std::filesystem::path own = std::filesystem::path(score.pdf).replace_extension(".zorv");
  std::error_code ec;
  std::filesystem::remove(own, ec);
  return own;
}

// The toolbox's Close in a room: the room is left, the board holds an empty document, and the
// room's marks are not saved into the score's own file beside the PDF (only a local document is
// saved as it closes).
TEST(AppRoomsStart, TheCloseKeyInARoomLeavesItWithoutSavingTheRoomsMarksIntoTheScoresFile) {
  const BlankScore score("app_rooms_close_");
  Window w;
  const std::filesystem::path own = host_with_a_mark(w, score, "CLOSE00001");
  click_close_key(w);
  w.frames(2);
  EXPECT_EQ(w.room(), nullptr) << "the room is left";
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(w.app->mode));
  EXPECT_TRUE(sidecar::from_doc(*w.app->annotations->doc).strokes.empty()) << "an empty document";
  EXPECT_FALSE(std::filesystem::exists(own)) << "the room's marks are not the score's own";
}

// Opening another score from a room leaves the room for it, and the room's marks are not saved
// into the left score's own file (the document being left is saved only when it is local).
TEST(AppRoomsStart, OpeningAnotherScoreFromARoomSavesNoneOfTheRoomsMarksIntoTheScoresFile) {
  const BlankScore score("app_rooms_open_other_");
  const std::filesystem::path other = score.dir / "Other.pdf";
  std::filesystem::copy_file(score.pdf, other);
  Window w;
  const std::filesystem::path own = host_with_a_mark(w, score, "OPEN000001");
  ASSERT_TRUE(w.app->open_file_path(other));
  w.frames(2);
  EXPECT_EQ(w.room(), nullptr) << "the room is left for the other score";
  EXPECT_EQ(w.app->document_path(), other);
  EXPECT_FALSE(std::filesystem::exists(own)) << "the room's marks are not the score's own";
}

// Leaving a hosted lesson: with marks made during it and an account, the Close key first asks
// whether to send a recap (once); "Send Recap" opens the dialog over the room, which leaves once
// it is closed after sending, and cancelling it keeps the room; without marks it leaves at once.
TEST(AppRoomsStart, LeavingAHostedLessonWithMarksOffersTheRecapOnce) {
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "marked" : "no marks");
    const BlankScore score("app_rooms_recap_");
    Window w({1400, 1300});
    sign_in_ann(w, "tok-recap");
    ASSERT_TRUE(w.open(score.pdf));
    room_share::share_room_with_code(*w.app, "RECAP00001", "Minuet lesson");
    ASSERT_TRUE(w.rooms().students->lesson_started_ms.has_value()) << "hosting starts the lesson";
    if (marked) ann_comments(w, "Bar 12: breathe");
    click_close_key(w);
    ::client::rooms::StudentController& st = *w.rooms().students;
    if (!marked) {
      EXPECT_FALSE(w.room() != nullptr) << "nothing to recap: the room is left";
      EXPECT_FALSE(st.recap_prompt);
      continue;
    }
    ASSERT_TRUE(w.room() != nullptr) << "the question comes first";
    EXPECT_TRUE(st.recap_prompt);
    w.frames(2);
    w.click(modals::recap_buttons(*w.app).send_recap);
    EXPECT_FALSE(st.recap_prompt);
    ASSERT_TRUE(st.recap.has_value()) << "the recap dialog opened";
    EXPECT_TRUE(st.recap->leave_after_send);
    EXPECT_EQ(st.recap->room_code, "RECAP00001");
    EXPECT_EQ(st.recap->score_title, "Minuet lesson");
    w.frames(2);
    w.click(modals::recap_buttons(*w.app).cancel);
    EXPECT_FALSE(st.recap.has_value());
    EXPECT_TRUE(w.room() != nullptr) << "closing the dialog unsent stays in the room";
    // The question is asked once per lesson: the next close leaves.
    click_close_key(w);
    EXPECT_FALSE(st.recap_prompt);
    EXPECT_FALSE(w.room() != nullptr);
  }
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// The toolbox's Close key: the host of a lesson with marks made during it is asked first whether
// to send a recap and stays in the room; a guest's Close ends the guest lesson, which leaves the
// room, keeps the score as a local one and opens the student-pass claim.
TEST(AppRoomsStart, TheCloseKeyOffersTheRecapToTheHostAndEndsAGuestLesson) {
  const auto close_key = [](Window& w) { click_close_key(w); };
  {
    const BlankScore score("app_rooms_close_host_");
    Window w;
    sign_in_ann(w, "tok-close");
    ASSERT_TRUE(w.open(score.pdf));
    room_share::share_room_with_code(*w.app, "CLOSE00001", "Minuet lesson");
    ann_comments(w, "Bar 4: lighter");
    close_key(w);
    EXPECT_TRUE(w.rooms().students->recap_prompt) << "the recap question is asked";
    EXPECT_TRUE(w.room() != nullptr) << "before the room is left";
  }
  {
    // An account with a session and no user name chosen yet is asked the same.
    const BlankScore score("app_rooms_close_unnamed_");
    Window w;
    api::Identity id;
    id.token = "tok-unnamed";
    id.email = "ann@example.com";
    w.sign_in(id);
    ASSERT_TRUE(w.open(score.pdf));
    room_share::share_room_with_code(*w.app, "CLOSE00002", "Minuet lesson");
    ann_comments(w, "Bar 6: slower");
    close_key(w);
    EXPECT_TRUE(w.rooms().students->recap_prompt) << "the recap question is asked";
    EXPECT_TRUE(w.room() != nullptr) << "before the room is left";
  }
  {
    const BlankScore score("app_rooms_close_guest_");
    Window w;
    ASSERT_TRUE(w.open(score.pdf));
    ::client::rooms::GuestJoin guest;
    guest.student_name = "Mia";
    guest.room_code = "GUEST00001";
    guest.teacher_name = "Ann Lee";
    // As a student's link resolved to a guest lesson arrives: the student controller's answer.
    (void)w.rooms().students->events_tx().send(
        ::client::rooms::event::Resolved{::client::rooms::JoinResolution(guest)});
    w.frames();
    ASSERT_TRUE(w.room() != nullptr);
    ASSERT_TRUE(w.rooms().students->guest.has_value());
    close_key(w);
    EXPECT_TRUE(w.room() == nullptr) << "the guest lesson ended";
    EXPECT_TRUE(w.rooms().students->claim.has_value()) << "the student-pass claim opens";
  }
}

// A student's link opened by a signed-in user is an ordinary room join as that account, by the
// road every member's join takes: the room is joined with no guest lesson, no claim and no lesson
// log, and a room intent still waiting is let go (else a later sign-in would carry it out).
TEST(AppRoomsStart, AStudentsLinkOpenedSignedInJoinsAsAMember) {
  const BlankScore score("app_rooms_guest_signed_in_");
  Window w;
  sign_in_ann(w, "tok-member");
  ASSERT_TRUE(w.open(score.pdf));
  w.app->pending_room_intent = RoomIntent{"WAITING001"};
  ::client::rooms::GuestJoin guest;
  guest.student_name = "Mia";
  guest.room_code = "GUEST00002";
  guest.slug = "mia-4k2";
  guest.guest_token = "g-1";
  guest.teacher_name = "Ann Lee";
  (void)w.rooms().students->events_tx().send(
      ::client::rooms::event::Resolved{::client::rooms::JoinResolution(guest)});
  w.frames();
  const auto* room = w.room();
  ASSERT_TRUE(room != nullptr);
  EXPECT_EQ(room->code, "GUEST00002");
  EXPECT_FALSE(room->hosted);
  EXPECT_FALSE(w.rooms().students->guest.has_value()) << "no guest lesson";
  EXPECT_FALSE(w.rooms().students->claim.has_value()) << "no claim window";
  EXPECT_FALSE(w.app->pending_room_intent) << "the waiting intent let go";
}

// A student's link that could not be resolved is said as the board's toast, once; nothing is
// joined.
TEST(AppRoomsStart, AStudentsLinkThatCannotBeResolvedIsSaidInAToast) {
  const BlankScore score("app_rooms_link_fails_");
  Window w;
  ASSERT_TRUE(w.open(score.pdf));
  (void)w.rooms().students->events_tx().send(::client::rooms::event::Resolved{
      base::Result<::client::rooms::JoinResolution>(base::err(std::string(::client::rooms::roster::kLinkExpired)))});
  w.frames();
  ASSERT_FALSE(w.toasts().empty());
  EXPECT_EQ(w.toasts().back(), ::client::rooms::roster::kLinkExpired);
  EXPECT_EQ(std::count(w.toasts().begin(), w.toasts().end(), std::string(::client::rooms::roster::kLinkExpired)), 1);
  EXPECT_TRUE(w.room() == nullptr);
  EXPECT_FALSE(w.rooms().students->resolve_error.has_value()) << "taken out of the controller";
}

// The prompt's library pick, offered once the library says it holds a score: it shows the
// library's scores and hosts the one opened from there.
TEST(AppRoomsStart, AScorePickedInTheLibraryIsHostedOnceOpen) {
  const BlankScore score("app_rooms_library_");
  Window w;
  w.sign_in({"", "ann@example.com", "ann"});  // hosting waits for an account
  w.create_room();
  w.frames();
  EXPECT_FALSE(w.library_pick_enabled()) << "without a library only browsing is offered";
  int shown = 0;
  w.set_library([] { return true; },
                [&] {
                  ++shown;
                  w.show_library_window();  // the pick lasts while the library's scores are shown
                });
  w.frames();
  ASSERT_TRUE(w.library_pick_enabled());
  w.click(w.library_pick());
  EXPECT_FALSE(w.create_prompt_open());
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(w.host_pick(), 1);
  ASSERT_TRUE(w.open(score.pdf));
  w.host_if_armed(score.pdf);
  w.frames();
  const auto* room = w.room();
  ASSERT_TRUE(room);
  EXPECT_TRUE(room->hosted);
  EXPECT_EQ(room->name, "Minuet in G");
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// The comments panel in the application: the visible comments as cards, newest first; only the
// author's own cards offer Edit and Delete; Delete asks once more; read cards can be hidden; an
// edit saved with Enter rewrites the comment; a private comment carries its tag; a card's click
// closes the panel and takes the board to the comment.
TEST(AppRoomsStart, TheCommentsPanelListsEditsAndDeletesTheViewersComments) {
  const BlankScore score("app_rooms_panel_");
  Window w;
  w.set_username("ann");
  ASSERT_TRUE(w.open(score.pdf));
  auto comment = [&](const std::string& id, const std::string& author, std::int64_t at, bool is_private) {
    model::CommentData c;
    c.id = id;
    c.author = author;
    c.text = "Text of " + id;
    c.timestamp = at;
    rooms::write_comment(*w.app, c, is_private);
  };
  comment("c-old", "ann", 1766000000000, false);
  comment("c-bo", "bo", 1766000500000, false);
  comment("c-private", "ann", 1766000900000, true);
  comment("c-bo-private", "bo", 1766001000000, true);  // another's private note is never listed
  w.show_comments_panel(true);
  w.frames(3);
  const auto& layout = w.rooms().comments_layout;
  ASSERT_EQ(layout.order, (std::vector<std::string>{"c-private", "c-bo", "c-old"})) << "newest first";
  EXPECT_GT(layout.cards.at("c-old").edit.width(), 0);
  EXPECT_EQ(layout.cards.at("c-bo").edit.width(), 0) << "another's comment offers no Edit";
  EXPECT_EQ(layout.cards.at("c-bo").remove.width(), 0) << "nor Delete";
  EXPECT_EQ(layout.cards.at("c-old").report.width(), 0) << "one's own comment offers no Report";

  // Another's comment is reported as a comment; Block asks first, and once answered the
  // comments of the blocked author leave the panel.
  auto& moderation = *w.rooms().moderation;
  w.click(layout.cards.at("c-bo").report);
  ASSERT_TRUE(moderation.state.report.has_value());
  EXPECT_EQ(moderation.state.report->target,
            ::client::sync::moderation::ReportTarget::comment("bo", "c-bo", "Text of c-bo", ""));
  w.h.tap_key(sh::Key::Escape);
  w.frames(2);
  EXPECT_FALSE(moderation.state.report.has_value()) << "Escape closes the report window";

  // Delete, then Confirm?, removes the comment (the list scrolled to bring it in).
  w.h.move_pointer({layout.cards.at("c-bo").card.center().x, layout.cards.at("c-bo").card.center().y});
  w.h.scroll({0, -10});
  w.frames(3);
  w.click(layout.cards.at("c-old").remove);
  EXPECT_EQ(w.rooms().comments_panel.confirm_delete, std::optional<std::string>("c-old"));
  EXPECT_TRUE(w.comment_in_document("c-old"));
  w.click(w.rooms().comments_layout.cards.at("c-old").remove);
  EXPECT_FALSE(w.comment_in_document("c-old"));
  w.frames();
  EXPECT_EQ(w.rooms().comments_layout.order, (std::vector<std::string>{"c-private", "c-bo"}));

  // Mark Read, then Hide Read leaves the read card out.
  w.click(w.rooms().comments_layout.cards.at("c-bo").read);
  EXPECT_TRUE(w.rooms().comments_panel.read.count("c-bo"));
  w.click(w.rooms().comments_layout.hide_read);
  w.frames();
  EXPECT_EQ(w.rooms().comments_layout.order, (std::vector<std::string>{"c-private"}));

  // Edit with Enter: the private comment keeps its privacy and takes the new text, trimmed.
  w.click(w.rooms().comments_layout.cards.at("c-private").edit);
  ASSERT_EQ(w.rooms().comments_panel.editing, std::optional<std::string>("c-private"));
  EXPECT_TRUE(w.rooms().comments_panel.edit_private);
  w.rooms().comments_panel.edit_buffer = "  Slower here  ";
  w.h.tap_key(sh::Key::Enter);
  w.frames(3);
  EXPECT_FALSE(w.rooms().comments_panel.editing);
  const auto shown = rooms::shown_comments(*w.app);
  const auto edited = std::find_if(shown.begin(), shown.end(), [](const auto& s) { return s.comment.id == "c-private"; });
  ASSERT_NE(edited, shown.end());
  EXPECT_EQ(edited->comment.text, "Slower here");
  EXPECT_TRUE(edited->is_private);

  // A click on the card closes the panel and asks the board for the comment's page.
  w.click(w.rooms().comments_layout.cards.at("c-private").card);
  EXPECT_FALSE(w.comments_panel_shown());
  EXPECT_TRUE(w.rooms().comments_panel.read.count("c-private"));

  // Blocking bo: the question, its answer, and bo's comment is no longer listed.
  w.rooms().comments_panel.hide_read = false;
  w.show_comments_panel(true);
  w.frames(3);
  w.click(w.rooms().comments_layout.cards.at("c-bo").block);
  ASSERT_EQ(moderation.state.block_prompt, std::optional<std::string>("bo"));
  w.show_comments_panel(false);  // the question's own "Block" is then the only one
  w.frames(2);
  // The question's "Block", found by its id in the question's window.
  ASSERT_TRUE(toolkit_testing::window_rect(w.h, "moderation_block_question")) << "the block question shows";
  ASSERT_TRUE(toolkit_testing::click_in(w.h, "moderation_block_question", "Block"));
  w.frames(3);
  w.show_comments_panel(true);
  w.frames(3);
  EXPECT_FALSE(moderation.state.block_prompt);
  EXPECT_EQ(w.blocked_users(), std::vector<std::string>{"bo"});
  EXPECT_EQ(w.rooms().comments_layout.order, std::vector<std::string>{"c-private"});
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// The teacher "ann" signed in, and the roster's students once the frames have caught up.
::client::rooms::StudentController& sign_in_as_teacher(Window& w) {
  api::Identity id;
  id.token = "tok-roster";
  id.email = "ann@example.com";
  id.username = "ann";
  w.sign_in(id);
  w.frames(3);
  return *w.rooms().students;
}

// A student of the roster, id 41, whose lesson is the room SAMROOM001, joined by `slug`.
::client::rooms::RosterStudent roster_student(std::string name, const std::string& slug) {
  ::client::rooms::RosterStudent s;
  s.id = 41;
  s.student_name = std::move(name);
  s.slug = slug;
  s.join_url = "http://localhost:3000/join/" + slug;
  s.room_code = "SAMROOM001";
  return s;
}

// Signed in, the start page carries the roster card with a chip for each student; "View roster"
// opens the roster window, whose "Resume Lesson with …" joins the student's room. Signed out,
// neither shows.
TEST(AppRoomsStart, TheRosterCardOpensTheRosterWindowWhichResumesAStudentsLesson) {
  Window w;
  w.frames();
  EXPECT_EQ(w.rooms().roster_card_layout.chips, 0) << "signed out: no roster card";
  ::client::rooms::StudentController& st = sign_in_as_teacher(w);
  ::client::rooms::RosterStudent sam = roster_student("Sam Lee", "sam-lee-4k2");
  ::client::rooms::RosterStudent kim = sam;
  kim.id = 42;
  kim.student_name = "Kim";
  kim.room_code = "KIMROOM001";
  st.roster.students = std::vector<::client::rooms::RosterStudent>{sam, kim};
  st.roster.status.reset();
  w.frames(3);
  const auto& card = w.rooms().roster_card_layout;
  EXPECT_EQ(card.chips, 2);
  ASSERT_TRUE(card.view_roster_shown);
  // It is the theme's card across the start page's column (on an 800-point screen, a column of
  // some 700 points in the middle, less the scroll bar), the roster inside its 18-point margin.
  EXPECT_GT(card.card.width(), 680);
  EXPECT_NEAR((card.card.min.x + card.card.max.x) / 2, 400, 12);
  EXPECT_NEAR(card.first_chip.min.x - card.card.min.x, 18, 0.5f);
  EXPECT_LT(card.card.min.y, card.first_chip.min.y);
  EXPECT_GT(card.card.max.y, card.view_roster.max.y);
  // The card sits in the start page's column, below what an 800 x 600 screen shows at first.
  w.h.move_pointer({400, 300});
  for (int i = 0; i < 40 && card.view_roster.max.y > 590; ++i) {
    w.h.scroll({0, -1});
    w.frames(2);
  }
  ASSERT_LT(card.view_roster.max.y, 600) << "scrolled into view";
  ASSERT_GT(card.view_roster.min.y, 0);
  w.click(card.view_roster);
  ASSERT_TRUE(st.roster.open) << "View roster opens the window";
  w.frames(3);
  const auto& window = w.rooms().roster_layout;
  ASSERT_GT(window.first_resume.width(), 0);
  // The resume goes the member's road: a room intent still waiting is let go as the room is joined.
  w.app->pending_room_intent = RoomIntent{"WAITING001"};
  w.click(window.first_resume);
  const auto* room = w.room();
  ASSERT_TRUE(room) << "the lesson's room is joined";
  EXPECT_EQ(room->code, "SAMROOM001");
  EXPECT_FALSE(room->hosted);
  EXPECT_FALSE(st.roster.open);
  EXPECT_FALSE(w.app->pending_room_intent);
}

// The roster card arrives with the dashboard's cards: signed in on a fresh start page it begins
// all but invisible, rises into place and ends fully opaque, as the hero above it does.
TEST(AppRoomsStart, TheRosterCardFadesInWithTheDashboardsCards) {
  Window w({900, 1600});  // tall enough to show the card without scrolling
  api::Identity id;
  id.token = "tok-roster";
  id.email = "ann@example.com";
  id.username = "ann";
  w.sign_in(id);
  // The most opaque thing drawn inside the card's rectangle on the start page (its shapes and
  // content), 0 when nothing is.
  auto card_opacity = [&] {
    const theme::Rect card = w.rooms().roster_card_layout.card;
    int most = 0;
    for (ImGuiWindow* win : w.h.imgui()->Windows) {
      if (!win->Active || std::string_view(win->Name).rfind("##start_page", 0) != 0) continue;
      for (const ImDrawVert& v : win->DrawList->VtxBuffer)
        if (v.pos.x > card.min.x + 2 && v.pos.x < card.max.x - 2 && v.pos.y > card.min.y + 2 &&
            v.pos.y < card.max.y - 2)
          most = std::max(most, static_cast<int>(v.col >> IM_COL32_A_SHIFT));
    }
    return most;
  };
  std::vector<int> opacity;
  std::vector<float> top;
  for (int i = 0; i < 60; ++i) {
    w.frames(1);
    if (w.rooms().roster_card_layout.card.width() <= 0) continue;
    opacity.push_back(card_opacity());
    top.push_back(w.rooms().roster_card_layout.card.min.y);
  }
  ASSERT_GE(opacity.size(), 30u) << "the card is drawn once signed in";
  EXPECT_LT(opacity.front(), 40) << "it begins all but invisible";
  EXPECT_EQ(opacity.back(), 255) << "and ends opaque";
  EXPECT_TRUE(std::is_sorted(opacity.begin(), opacity.end())) << "fading in, never out";
  EXPECT_GT(top.front(), top.back()) << "it rises into its place";
}

// The roster window ends under its last student (its scroll area is only as high as what it holds),
// "+ Add Student Profile" is only as high as its text, and a student's buttons wrap when a long
// name leaves the resume button no room beside the other two.
TEST(AppRoomsStart, TheRosterWindowIsAsTallAsItsStudentsAndItsButtonsWrap) {
  Window w;
  ::client::rooms::StudentController& st = sign_in_as_teacher(w);
  ::client::rooms::RosterStudent sam =
      roster_student("Maximiliana Theodora Sophie-Charlotte von Wolkenstein-Oberhausen", "max-4k2");
  st.roster.students = std::vector<::client::rooms::RosterStudent>{sam};
  st.roster.status.reset();
  st.roster.open = true;
  w.frames(4);
  const auto& layout = w.rooms().roster_layout;
  ASSERT_GT(layout.first_resume.width(), 0);
  const ImGuiWindow* window = toolkit_testing::current_window("roster_window");
  ASSERT_NE(window, nullptr);
  const theme::Rect frame = toolkit_testing::window_rect_of(*window);
  EXPECT_LT(frame.max.y - layout.first_resume.max.y, 80) << "no empty scroll area under the last student";
  EXPECT_GT(layout.add.height(), 0);
  EXPECT_LT(layout.add.height(), 44) << "the add button is as high as its text and margins";
  EXPECT_GT(layout.first_resume.min.y, layout.first_qr_toggle.max.y) << "the resume button on a line of its own";
  EXPECT_LT(layout.first_resume.max.x, frame.max.x) << "and inside the window";
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// Opens the eight-page score of drawn kinds and runs frames until its pages are drawn.
bool open_eight_pages(Window& w, const std::filesystem::path& pdf) {
  if (!w.open(pdf)) return false;
  const auto ready = [&] { return w.page_count() == 8u && w.pages_drawn(); };
  test_support::eventually([&] {
    if (ready()) return true;
    w.frames(1);
    return ready();
  });
  return ready();
}

// Bo's "Don't rush" sign of 3 seconds on the first page.
void put_bos_sign(Window& w) {
  model::CommentData c;
  c.id = "c-bo";
  c.author = "bo";
  c.page_index = 0;
  c.text = "Hold it";
  rooms::write_comment(*w.app, c, false,
                       ::shared::comment_sign::CommentSignSpec::make(::shared::comment_sign::kDontRush, true, 3000));
}

// Another user's "Don't rush" sign on a page: turning forward before its time is told with the
// time still to wait; turning back, waiting it out and one's own sign are not.
TEST(AppRoomsStart, TurningPastAnotherUsersDwellSignTooSoonIsToldOnce) {
  namespace cs = ::shared::comment_sign;
  Window w;
  w.set_username("ann");
  ASSERT_TRUE(open_eight_pages(w, TESSALINE_SOURCE_DIR "/client/tests/fixtures/pdf/drawn-kinds.pdf"));
  auto signed_comment = [&](const std::string& id, const std::string& author, std::uint16_t page) {
    model::CommentData c;
    c.id = id;
    c.author = author;
    c.page_index = page;
    c.text = "Hold it";
    rooms::write_comment(*w.app, c, false, cs::CommentSignSpec::make(cs::kDontRush, true, 3000));
  };
  signed_comment("c-bo", "bo", 0);
  signed_comment("c-ann", "ann", 1);
  auto rush_toasts = [&] {
    return std::count_if(w.toasts().begin(), w.toasts().end(),
                         [](const std::string& t) { return t.rfind("Don't rush! Hold here ", 0) == 0; });
  };
  // The page keys' step, one page at a time.
  auto turn_to = [&](std::size_t page) {
    for (int i = 0; i < 60 && w.current_page() != page; ++i) {
      w.app->step_page(page > w.current_page());
      w.frames(1);
    }
    ASSERT_EQ(w.current_page(), page);
    w.frames(2);
  };
  w.frames(3);
  w.h.advance(std::chrono::milliseconds(1000));
  turn_to(1);
  ASSERT_EQ(rush_toasts(), 1) << "a forward turn after about 1 s of a 3 s sign";
  EXPECT_EQ(w.toasts().back().substr(0, 22), "Don't rush! Hold here ");
  const practice::speed_trap::SpeedTrap& trap = *w.app->speed_trap;
  EXPECT_EQ(trap.alarms, 1u);
  ASSERT_EQ(trap.violations.size(), 1u);
  EXPECT_EQ(trap.violations[0].comment_id, "c-bo");
  EXPECT_EQ(trap.violations[0].message(), w.toasts().back());
  // The comment's halo shows, and is gone 1.2 s on.
  const auto& halos = w.app->overlays->rushes;
  ASSERT_EQ(halos.size(), 1u);
  EXPECT_EQ(halos[0].comment_id, "c-bo");
  w.h.advance(std::chrono::milliseconds(1250));
  w.frames(2);
  EXPECT_TRUE(halos.empty());
  turn_to(0);  // back: never told
  w.h.advance(std::chrono::milliseconds(3500));
  turn_to(1);  // the sign's time has passed
  turn_to(2);  // leaving ann's own sign at once
  EXPECT_EQ(rush_toasts(), 1);
  EXPECT_EQ(trap.alarms, 1u);
}

// The watch belongs to the score by its path and page count: the same score opened again keeps
// the time its page was entered, so a turn made once the sign's time has passed since then is not
// told; a page entered afresh is.
TEST(AppRoomsStart, OpeningTheSameScoreAgainKeepsTheDwellWatch) {
  namespace cs = ::shared::comment_sign;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tessaline-dwell-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path pdf = dir / "score.pdf";
  std::filesystem::copy_file(TESSALINE_SOURCE_DIR "/client/tests/fixtures/pdf/drawn-kinds.pdf", pdf,
                             std::filesystem::copy_options::overwrite_existing);
  {
    Window w;
    w.set_username("ann");
    auto open = [&] {
      ASSERT_TRUE(open_eight_pages(w, pdf));
      w.frames(3);
    };
    open();
    put_bos_sign(w);
    const practice::speed_trap::SpeedTrap& trap = *w.app->speed_trap;
    auto step_to = [&](std::size_t page) {
      for (int i = 0; i < 60 && w.current_page() != page; ++i) {
        w.app->step_page(page > w.current_page());
        w.frames(1);
      }
      ASSERT_EQ(w.current_page(), page);
      w.frames(2);
    };
    w.h.advance(std::chrono::milliseconds(2500));
    open();
    ASSERT_EQ(w.current_page(), 0u);
    ASSERT_EQ(rooms::shown_comments(*w.app).size(), 1u) << "the sign is still on the page";
    w.h.advance(std::chrono::milliseconds(700));
    step_to(1);
    EXPECT_EQ(trap.alarms, 0u) << "3.2 s on the page since it was first entered";
    step_to(0);
    w.h.advance(std::chrono::milliseconds(1000));
    step_to(1);
    EXPECT_EQ(trap.alarms, 1u) << "1 s on the page entered again";
  }
  std::filesystem::remove_all(dir);
}

// What moved the board past the sign decides whether the turn was the player's: a page step (the
// page keys and the pedal, the listening turn, the bar fixer) or a scroll is, and is told; a page
// the application asked for (the page field, a comment, a search hit, a playing score, the
// library's start page) is a jump, and is not.
TEST(AppRoomsStart, OnlyThePlayersOwnTurnsPastADwellSignAreTold) {
  namespace cs = ::shared::comment_sign;
  namespace cmd = ::client::frame::commands;
  Window w;
  w.set_username("ann");
  ASSERT_TRUE(open_eight_pages(w, TESSALINE_SOURCE_DIR "/client/tests/fixtures/pdf/drawn-kinds.pdf"));
  put_bos_sign(w);
  const practice::speed_trap::SpeedTrap& trap = *w.app->speed_trap;
  struct Row {
    const char* name;
    std::function<void()> move;
    bool told;
  };
  const Row rows[] = {
      {"the page key's step", [&] { w.app->step_page(true); }, true},
      {"the listening turn", [&] { cmd::ask_page(*w.app->commands, {1, cmd::PageMove::Turn, false, true}); }, true},
      {"the bar fixer's jump", [&] { cmd::ask_page(*w.app->commands, {1, cmd::PageMove::Jump, false, true}); }, true},
      {"a scroll by three screens", [&] { w.app->commands->push(cmd::Command::ScrollBoardBy, cmd::ScrollBy{3.0f, 0}); },
       true},
      {"the page field's jump", [&] { cmd::ask_page(*w.app->commands, {1, cmd::PageMove::Jump}); }, false},
      {"a playing score's turn", [&] { cmd::ask_page(*w.app->commands, {1, cmd::PageMove::Turn}); }, false},
      {"a jump to a comment", [&] { overlays::jump_to_comment(*w.app, 1, 0.5f, 0.5f); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Back on the sign's page, from where the next turn counts.
    for (int i = 0; i < 60 && w.current_page() != 0; ++i) {
      w.app->step_page(false);
      w.frames(1);
    }
    ASSERT_EQ(w.current_page(), 0u);
    w.frames(3);
    w.h.advance(std::chrono::milliseconds(1000));
    const std::uint32_t before = trap.alarms;
    row.move();
    for (int i = 0; i < 60 && w.current_page() == 0; ++i) w.frames(1);
    ASSERT_NE(w.current_page(), 0u);
    w.frames(2);
    EXPECT_EQ(trap.alarms, before + (row.told ? 1u : 0u));
  }
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// The view position a page belongs to: itself on single pages, its spread on two, the first page
// alone when the cover stands apart.
TEST(SpeedTrapPositions, PagesMapToTheirSpreads) {
  struct Row {
    const char* name;
    std::size_t page;
    bool two_page, cover;
    std::uint32_t position;
  };
  const Row rows[] = {
      {"single pages", 3, false, true, 3},
      {"the cover alone", 0, true, true, 0},
      {"pages 1 and 2 after the cover", 1, true, true, 1},
      {"pages 1 and 2 after the cover, second", 2, true, true, 1},
      {"pages 3 and 4 after the cover", 4, true, true, 2},
      {"pairs from the start", 1, true, false, 0},
      {"pairs from the start, second spread", 2, true, false, 1},
  };
  for (const Row& r : rows) EXPECT_EQ(practice::speed_trap::view_position(r.page, r.two_page, r.cover), r.position) << r.name;
}

}  // namespace
}  // namespace client::app
