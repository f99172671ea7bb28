// The account's invitations and rooms through the application object: invitations answered in
// the frame of the click, an accepted one joining its room, and a room the user hosts deleted for everyone while
// another one is only forgotten. Signing in and out is tested in app_account_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "client/src/account/account.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/app_test_driver.hpp"
#include "base/src/channel.hpp"
#include "client/src/sync/arrival.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "platform/src/crdt/doc.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/app/start_step_calls.hpp"
#include "client/tests/start_answer_support.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/credentials/credentials.hpp"
#include "client/src/history/history.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/test_driver/test_session.hpp"
#include "client/tests/app_account_support.hpp"
#include "client/tests/app_rooms_start_support.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/tests/sent_json.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

using testing_support::AccountWindow;
using testing_support::contains;

TEST(AppAccount, InvitationsAreAnsweredInTheFrameAndAnAcceptedOneJoinsItsRoom) {
  struct Case {
    const char* name;
    bool accept;
    int status;
    bool joins;
    bool stays_pending;
  };
  const Case cases[] = {
      {"accepted", true, 200, true, false},
      {"accept refused", true, 410, false, true},
      {"declined", false, 200, false, false},
      {"decline refused", false, 500, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccountWindow w;
    w.script_signed_in_service();
    w.service.answer_json("POST", "/api/invitations/7/accept", c.status,
                          c.status == 200 ? R"({"room_code":"ROOM07"})" : R"({"error":"gone"})");
    w.service.answer_json("POST", "/api/invitations/7/decline", c.status, "{}");
    w.sign_in();
    ASSERT_TRUE(w.frames_until([&] { return w.app->start->layout.invitations.size() == 1; }));
    const auto& inv = w.app->start->layout.invitations[0];
    ASSERT_EQ(inv.id, 7);
    const std::size_t toasts = w.app->board->toasts.size();
    const char* path = c.accept ? "/api/invitations/7/accept" : "/api/invitations/7/decline";
    // The press, then the release that answers: the request is made and its answer carried out in
    // that frame.
    const theme::Rect button = c.accept ? inv.accept : inv.decline;
    w.h.click({button.center().x, button.center().y});
    for (int i = 0; i < 3 && w.service.requests_to("POST", path).empty(); ++i) w.h.run_frame(*w.app);
    ASSERT_EQ(w.service.requests_to("POST", path).size(), 1u);
    EXPECT_EQ(std::holds_alternative<mode::Room>(w.app->mode), c.joins) << "in the frame of the answer";
    w.frames();
    EXPECT_EQ(w.service.requests_to("POST", path)[0].header("Authorization"), "Bearer sess-2");
    const auto* room = std::get_if<mode::Room>(&w.app->mode);
    EXPECT_EQ(room != nullptr, c.joins);
    if (room) {
      EXPECT_EQ(room->code, "ROOM07");
    }
    EXPECT_EQ(w.app->account->auth->invitations.size(), c.stays_pending ? 1u : 0u);
    // A refusal is not told: a refused accept leaves the invitation listed, a refused decline
    // still takes it off the list.
    EXPECT_EQ(w.app->board->toasts.size(), toasts);
  }
}

// Signed out, a score asked to be hosted waits in the same way: the sign-in opens and nothing is
// hosted; once the account is signed in the score is hosted under a new code and the name asked.
TEST(AppAccount, AHostingAskedSignedOutWaitsForTheSignInThenHosts) {
  const rooms_start_support::BlankScore score("app_account_host_");
  AccountWindow w;
  w.script_signed_in_service();
  w.service.answer_json("POST", "/api/rooms/recent", 200, R"({"rooms":[]})");
  w.frames();
  ASSERT_TRUE(w.app->open_file_path(score.pdf));
  w.frames();
  room_share::confirm_share_room(*w.app, {"Evening run", true, false, {}, {}});
  EXPECT_FALSE(std::holds_alternative<mode::Room>(w.app->mode)) << "no room before the sign-in";
  EXPECT_TRUE(w.app->account->sign_in_open);
  EXPECT_EQ(w.app->pending_room_intent, std::optional<RoomIntent>(RoomIntent{{}, "Evening run"}));
  w.frames();
  w.app->account->form = {"ann@example.com", "hunter22"};
  w.click(w.app->account->sign_in_layout.email_sign_in);
  ASSERT_TRUE(w.frames_until([&] { return std::holds_alternative<mode::Room>(w.app->mode); }))
      << "the sign-in lets the hosting go on";
  const auto& room = std::get<mode::Room>(w.app->mode);
  EXPECT_TRUE(room.hosted);
  EXPECT_EQ(room.name, std::optional<std::string>("Evening run"));
  EXPECT_EQ(room.code.size(), 10u);
  EXPECT_FALSE(w.app->pending_room_intent);
}

// Signed out, a room asked for from the start page waits: the sign-in opens, and once the account
// is signed in the room is joined, kept among the recent rooms and sent to the account's.
TEST(AppAccount, AJoinAskedSignedOutWaitsForTheSignInThenJoinsAndIsSentToTheRecentRooms) {
  AccountWindow w;
  w.script_signed_in_service();
  w.service.answer_json("POST", "/api/rooms/recent", 200, R"({"rooms":[]})");
  w.frames();
  start::apply_dashboard_action(*w.app, start_page::act::OpenRoom{"WAIT000001"});
  EXPECT_FALSE(std::holds_alternative<mode::Room>(w.app->mode)) << "no room before the sign-in";
  EXPECT_TRUE(w.app->account->sign_in_open);
  EXPECT_EQ(w.app->pending_room_intent, std::optional<RoomIntent>(RoomIntent{"WAIT000001"}));
  // The sign-in the join opened, filled in and sent.
  w.frames();
  w.app->account->form = {"ann@example.com", "hunter22"};
  w.click(w.app->account->sign_in_layout.email_sign_in);
  ASSERT_TRUE(w.frames_until([&] {
    const auto* room = std::get_if<mode::Room>(&w.app->mode);
    return room && room->code == "WAIT000001";
  })) << "the sign-in lets the join go on";
  EXPECT_FALSE(w.app->pending_room_intent);
  // The room is kept among the recent ones once its join is under way, which may be a frame or
  // two after the room's mode on a loaded machine.
  EXPECT_TRUE(w.frames_until([&] {
    const auto& items = w.app->history->config.items;
    return std::any_of(items.begin(), items.end(), [](const history::HistoryItem& i) {
      return i.id == "WAIT000001" && i.item_type == history::ItemType::RemoteRoom;
    });
  })) << "a recent room here";
  ASSERT_TRUE(w.frames_until([&] { return !w.service.requests_to("POST", "/api/rooms/recent").empty(); }))
      << "and on the account";
  const auto sent = w.service.requests_to("POST", "/api/rooms/recent")[0];
  EXPECT_NE(sent.body.find("\"WAIT000001\""), std::string::npos) << sent.body;
  EXPECT_EQ(sent.header("Authorization"), "Bearer sess-2");

  // Every list the service sent back so far (the sign-in's, the join's) is taken first.
  ASSERT_TRUE(w.frames_until([&] {
    std::size_t answered = 0;
    for (const auto& [method, path] : {std::pair{"GET", "/api/rooms/recent"}, std::pair{"POST", "/api/rooms/recent"},
                                       std::pair{"POST", "/api/rooms/recent/sync"}})
      answered += w.service.requests_to(method, path).size();
    return w.app->account->auth->recent_rooms_loads == answered;
  }));
  // The account's list, asked for before the join reached it, replaces the recent rooms; the room
  // the user is in stays among them.
  api::RemoteRecentRoom other;
  other.room_code = "OTHER00001";
  other.last_joined_ms = 1000;
  w.app->account->auth->recent_rooms = std::vector<api::RemoteRecentRoom>{other};
  w.frames();
  std::vector<std::string> rooms;
  for (const auto& i : w.app->history->config.items)
    if (i.item_type == history::ItemType::RemoteRoom) rooms.push_back(i.id);
  // The account's list is one room, this one or the scripted service's own when its answer to the
  // sign-in's request lands in the same frame; the room the user is in is the other.
  ASSERT_EQ(rooms.size(), 2u) << ::testing::PrintToString(rooms);
  EXPECT_NE(std::find(rooms.begin(), rooms.end(), "WAIT000001"), rooms.end());
  EXPECT_TRUE(std::find(rooms.begin(), rooms.end(), "OTHER00001") != rooms.end() ||
              std::find(rooms.begin(), rooms.end(), "ROOM01") != rooms.end());
}

// A room's join link handed over by the desktop while signed out joins as a member would: the
// window comes to the front, the sign-in opens and the room waits for it; once the account is
// signed in the room is joined.
TEST(AppAccount, AJoinLinkHandedOverSignedOutWaitsForTheSignInThenJoins) {
  AccountWindow w;
  w.script_signed_in_service();
  w.service.answer_json("POST", "/api/rooms/recent", 200, R"({"rooms":[]})");
  w.frames();
  ASSERT_TRUE(os_open::push_join_link("tessaline://join/LINKWAIT01"));
  EXPECT_TRUE(w.h.run_frame(*w.app).focus_requested);
  w.frames(3);
  EXPECT_FALSE(std::holds_alternative<mode::Room>(w.app->mode)) << "no room before the sign-in";
  EXPECT_TRUE(w.app->account->sign_in_open);
  EXPECT_EQ(w.app->pending_room_intent, std::optional<RoomIntent>(RoomIntent{"LINKWAIT01"}));
  w.app->account->form = {"ann@example.com", "hunter22"};
  w.click(w.app->account->sign_in_layout.email_sign_in);
  ASSERT_TRUE(w.frames_until([&] {
    const auto* room = std::get_if<mode::Room>(&w.app->mode);
    return room && room->code == "LINKWAIT01";
  })) << "the sign-in lets the join go on";
  EXPECT_FALSE(w.app->pending_room_intent);
  EXPECT_FALSE(w.app->account->sign_in_open);
}

// A room intent handed to the application object waits while no account is signed in, whether it
// joins or hosts: the sign-in opens, the intent is kept in place of an earlier one and no room is
// entered, and the recent rooms are not exchanged. Signed in, they are exchanged once for the
// sign-in, a room of the history is recorded on the account's recent rooms, and a code the
// history does not hold sends nothing.
TEST(AppAccount, ARoomIntentWaitsSignedOutAndOnlyAHistoryRoomGoesToTheRecentRooms) {
  AccountWindow w;
  w.script_signed_in_service();
  w.service.answer_json("POST", "/api/rooms/recent", 200, R"({"rooms":[]})");
  w.frames();
  for (const RoomIntent& intent : {RoomIntent{"WAIT000002"}, RoomIntent{{}, "Scales"}, RoomIntent{"WAIT000003"}}) {
    w.app->begin_room(intent);
    EXPECT_TRUE(w.app->account->sign_in_open);
    EXPECT_EQ(w.app->pending_room_intent, std::optional<RoomIntent>(intent));
    EXPECT_FALSE(std::holds_alternative<mode::Room>(w.app->mode));
  }
  w.app->pending_room_intent.reset();
  w.app->account->sign_in_open = false;
  w.app->sync_recent_rooms_once();
  w.frames(4);
  EXPECT_TRUE(w.service.requests_to("POST", "/api/rooms/recent/sync").empty()) << "signed out: nothing sent";
  w.sign_in();
  ASSERT_TRUE(w.frames_until([&] { return w.app->account->auth->recent_rooms_loads > 0; }));
  ASSERT_TRUE(w.frames_until([&] { return w.service.requests_to("POST", "/api/rooms/recent/sync").size() == 1u; }))
      << "the sign-in's exchange";
  w.app->sync_recent_rooms_once();
  w.frames(4);
  EXPECT_EQ(w.service.requests_to("POST", "/api/rooms/recent/sync").size(), 1u) << "once per sign-in";
  const std::size_t before = w.service.requests_to("POST", "/api/rooms/recent").size();
  w.app->push_recent_room("NOTKEPT001");
  w.frames(4);
  EXPECT_EQ(w.service.requests_to("POST", "/api/rooms/recent").size(), before) << "no such room in the history";
  w.app->history->track_item_with_name("KEPT000001", history::ItemType::RemoteRoom, 1.0f, std::nullopt,
                                       std::string("Duo practice"));
  w.app->push_recent_room("KEPT000001");
  ASSERT_TRUE(w.frames_until([&] { return w.service.requests_to("POST", "/api/rooms/recent").size() > before; }));
  const auto sent = w.service.requests_to("POST", "/api/rooms/recent").back();
  EXPECT_NE(sent.body.find("\"KEPT000001\""), std::string::npos) << sent.body;
  EXPECT_EQ(sent.header("Authorization"), "Bearer sess-2");
}

// Each sign-in sends the rooms this machine keeps to the account once, and the account's merged
// answer becomes the recent rooms; rooms kept for another account are dropped, not sent.
TEST(AppAccount, EachSignInSendsTheRoomsKeptHereOnceAndShowsTheMergedList) {
  struct Case {
    const char* name;
    std::optional<std::string> kept_for;
    bool sent;
  };
  const Case cases[] = {{"no account yet", std::nullopt, true},
                        {"this account", "ANN@example.com", true},
                        {"another account", "bo@example.com", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccountWindow w;
    w.script_signed_in_service();
    w.service.replace("POST", "/api/rooms/recent/sync",
                      tests::support::json_answer(
                          200, R"({"rooms":[{"room_code":"MERGED0001","joined_as":"ann","last_joined_ms":1700000000000}]})"));
    w.frames();
    w.app->history->config.rooms_account = c.kept_for;
    w.app->history->track_item_with_name("LOCAL00001", history::ItemType::RemoteRoom, 1.0f, std::nullopt, "Trio");
    w.sign_in();
    ASSERT_TRUE(w.frames_until([&] { return !w.service.requests_to("POST", "/api/rooms/recent/sync").empty(); }));
    const auto sync = w.service.requests_to("POST", "/api/rooms/recent/sync");
    ASSERT_EQ(sync.size(), 1u);
    EXPECT_EQ(sync[0].header("Authorization"), "Bearer sess-2");
    EXPECT_EQ(sync[0].body.find("\"LOCAL00001\"") != std::string::npos, c.sent) << sync[0].body;
    ASSERT_TRUE(w.frames_until([&] {
      const auto& items = w.app->history->config.items;
      return std::any_of(items.begin(), items.end(), [](const history::HistoryItem& i) { return i.id == "MERGED0001"; });
    })) << "the merged list is the recent rooms";
    w.frames(4);
    EXPECT_EQ(w.service.requests_to("POST", "/api/rooms/recent/sync").size(), 1u) << "once per sign-in";
    // After the sync the account's room library is asked for, with an empty query.
    ASSERT_TRUE(w.frames_until([&] { return !w.service.requests_to("GET", "/api/rooms/library").empty(); }));
    w.frames(4);
    const auto library = w.service.requests_to("GET", "/api/rooms/library");
    EXPECT_EQ(library[0].target, "/api/rooms/library") << "no query";
    EXPECT_EQ(library[0].header("Authorization"), "Bearer sess-2");
    // Signed out and in again: the rooms go once more, and the sign-in asks for the library again
    // (the start page's own request for the new account may land in the same frame, so at least one).
    w.click(w.app->start->layout.sign_out);
    w.sign_in();
    EXPECT_TRUE(w.frames_until([&] { return w.service.requests_to("POST", "/api/rooms/recent/sync").size() == 2u; }));
    EXPECT_TRUE(w.frames_until(
        [&] { return w.service.requests_to("GET", "/api/rooms/library").size() >= library.size() + 1; }));
  }
}

// On the start page the account's set of live rooms is made afresh from the room statuses: every
// room someone is in, and no room whose list of people is empty.
TEST(AppAccount, TheAccountsLiveRoomsFollowTheRoomStatuses) {
  AccountWindow w;
  w.script_signed_in_service();
  w.sign_in();
  auth::AuthController& auth = *w.app->account->auth;
  ASSERT_TRUE(w.frames_until([&] { return !w.app->start->layout.tiles.empty(); }));
  struct Case {
    const char* name;
    start_page::Presence statuses;
    std::set<std::string> live;
  };
  const Case cases[] = {
      {"one room with people, one empty", {{"ROOM01", {"leo"}}, {"ROOM02", {}}}, {"ROOM01"}},
      {"both with people", {{"ROOM01", {"leo"}}, {"ROOM02", {"ann", "bo"}}}, {"ROOM01", "ROOM02"}},
      {"everyone gone", {{"ROOM01", {}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.app->start->presence = c.statuses;
    w.frames();
    EXPECT_EQ(auth.room_library.live_codes, c.live);
  }
}

// A dialog the dashboard's answer opens is drawn in the frame that took the click, not one frame
// later: the page is drawn and answered first, then its room dialogs.
TEST(AppAccount, TheCreateRoomPromptIsDrawnInTheFrameOfTheClick) {
  AccountWindow w;
  w.script_signed_in_service();
  w.sign_in();
  // The account's rooms arrive after the sign-in and move the page's buttons: the click goes where
  // the button stands once they are in.
  ASSERT_TRUE(w.frames_until([&] { return !w.app->start->layout.tiles.empty(); }));
  w.frames(2);
  ASSERT_GT(w.app->start->layout.create_room.width(), 0);
  ASSERT_EQ(w.app->start->prompt_layout.library.width(), 0) << "the prompt was never drawn before";
  // Other answers of the sign-in (invitations, the room library) come on the workers' time and may
  // move the button again under the click: a click that missed a button which then moved is made
  // again where it stands now; one on a button that stayed put must open the prompt.
  bool opened = false;
  for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
    const theme::Rect button = w.app->start->layout.create_room;
    w.h.click({button.center().x, button.center().y});
    for (int i = 0; i < 6 && !opened; ++i) {
      w.h.run_frame(*w.app);
      opened = w.app->library->runtime.create_room_prompt;
    }
    const theme::Rect now = w.app->start->layout.create_room;
    if (now.min.x == button.min.x && now.min.y == button.min.y && now.max.x == button.max.x &&
        now.max.y == button.max.y)
      break;
  }
  ASSERT_TRUE(opened) << "the click asks for the prompt";
  EXPECT_GT(w.app->start->prompt_layout.library.width(), 0) << "drawn in the frame that opened it";
}

TEST(AppAccount, ARoomTheUserHostsIsDeletedForEveryoneAnOtherOneIsOnlyForgotten) {
  AccountWindow w;
  w.script_signed_in_service();
  w.service.answer_json("DELETE", "/api/rooms/MINE000001", 200, R"({"rooms":[]})");
  w.sign_in();
  // The account's own list arrives first (it replaces the rooms of the page when it comes).
  ASSERT_TRUE(w.frames_until([&] { return !w.app->start->layout.tiles.empty(); }));
  auto& items = w.app->history->config.items;
  history::HistoryItem mine, theirs;
  mine.id = "MINE000001";
  mine.item_type = history::ItemType::RemoteRoom;
  mine.hosted = true;
  theirs.id = "THEIRS0001";
  theirs.item_type = history::ItemType::RemoteRoom;
  items.insert(items.begin(), {mine, theirs});

  for (const auto& [code, everyone] : {std::pair{"THEIRS0001", false}, std::pair{"MINE000001", true}}) {
    SCOPED_TRACE(code);
    start::apply_dashboard_action(*w.app, start_page::act::DeleteRoom{code});
    w.frames();
    EXPECT_EQ(w.app->start->delete_layout.title.rfind(everyone ? "Delete" : "Forget", 0), 0u)
        << w.app->start->delete_layout.title;
    if (!everyone) {
      EXPECT_EQ(w.app->start->delete_layout.body,
                "This removes the room from this device. The room itself and its members are not affected.")
          << "signed in, a room of someone else's is only forgotten, and the sentence does not say signed out";
    }
    w.click(w.app->start->delete_layout.remove);
    EXPECT_TRUE(std::none_of(items.begin(), items.end(), [&](const auto& i) { return i.id == code; }));
  }
  ASSERT_TRUE(w.service.wait_for("DELETE", "/api/rooms/MINE000001", 1));
  EXPECT_EQ(w.service.requests_to("DELETE", "/api/rooms/MINE000001")[0].header("Authorization"), "Bearer sess-2");
  EXPECT_TRUE(w.service.requests_to("DELETE", "/api/rooms/THEIRS0001").empty());
}

// The owner's Save of a room's info: stored, the room takes the server's answer and Save stays off;
// refused, the inspector's saved copy goes back to what the room still has (Save lights again) and
// the refusal is told as a notice, not as a failed search of the rooms.
TEST(AppAccount, ARoomsInfoSavedOrRefusedByTheServer) {
  struct Case {
    const char* name;
    int status;
    const char* answer;
    bool stored;
    const char* notice;
  };
  const Case cases[] = {
      {"stored", 200, R"({"title":"Duo in G","difficulty":0,"composers":[],"arrangers":[],"genres":[],"tags":[],"notes":""})",
       true, nullptr},
      {"refused", 403, R"({"error":"forbidden"})", false, "Only the room's owner can change its info."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccountWindow w;
    w.script_signed_in_service();
    w.service.answer_json("GET", "/api/rooms/library", 200,
                          R"({"rooms":[{"room_code":"ROOM01","hosted":true,"info":{"title":"Duo"}}]})");
    w.service.answer_json("PUT", "/api/rooms/ROOM01/info", c.status, c.answer);
    w.sign_in();
    auth::AuthController& auth = *w.app->account->auth;
    ASSERT_TRUE(w.frames_until([&] { return auth.room_library.cards.size() == 1; }));
    auto& ui = w.app->library->runtime.ui;
    ui.room_inspector = library::RoomInspectorState::new_(auth.room_library.cards[0]);
    ui.room_inspector->edited.title = "Duo in G";
    w.frames();
    const std::size_t toasts = w.app->board->toasts.size();
    // The answer waits until the inspector has been looked at: however the threads run, it is
    // looked at before the server answers.
    w.service.hold("PUT", "/api/rooms/ROOM01/info");
    w.click(w.app->library->layout.room_inspector_save);
    ASSERT_TRUE(w.service.wait_for("PUT", "/api/rooms/ROOM01/info", 1));
    w.frames();
    EXPECT_NE(w.service.requests_to("PUT", "/api/rooms/ROOM01/info")[0].body.find("\"Duo in G\""), std::string::npos);
    ASSERT_TRUE(ui.room_inspector);
    EXPECT_EQ(ui.room_inspector->base.title, "Duo in G") << "saved at once, before the server answers";
    w.service.release("PUT", "/api/rooms/ROOM01/info");
    if (c.stored) {
      ASSERT_TRUE(w.frames_until([&] { return auth.room_library.cards[0].info.title == "Duo in G"; }));
      w.frames();
      EXPECT_EQ(ui.room_inspector->base.title, "Duo in G");
      EXPECT_EQ(w.app->board->toasts.size(), toasts);
    } else {
      ASSERT_TRUE(w.frames_until([&] { return w.app->board->toasts.size() > toasts; }));
      EXPECT_EQ(w.app->board->toasts.back(), c.notice);
      EXPECT_EQ(ui.room_inspector->base.title, "Duo") << "not saved: Save lights again";
      EXPECT_EQ(auth.room_library.cards[0].info.title, "Duo");
      EXPECT_FALSE(auth.room_library.error) << "the rooms were reached";
    }
  }
}

// A joiner learns the room's name from the room's document after its join went to the account
// without one: the room is kept here under that name and sent again to the account's rooms.
TEST(AppAccount, ARoomsNameLearntFromItsDocumentReachesTheAccountsRecentRooms) {
  AccountWindow w;
  w.script_signed_in_service();
  w.service.answer_json("POST", "/api/rooms/recent", 200, R"({"rooms":[]})");
  w.sign_in();
  const std::string code = "NAMED00001";
  w.app->mode = mode::Room{code, std::nullopt, false};
  w.app->history->track_item_with_name(code, history::ItemType::RemoteRoom, 1.0f, std::nullopt, std::nullopt);
  auto [tx, rx] = base::channel<sync::Arrival>();
  w.app->room->link->net_rx = std::move(rx);
  platform::crdt::Doc host(31);
  {
    auto meta = host.get_or_insert_map("room_metadata");
    auto txn = host.transact_mut();
    ASSERT_TRUE(txn);
    meta.insert(*txn, "room_name", platform::crdt::Value(std::string("  Duet in G ")));
  }
  ASSERT_TRUE(tx.send(sync::Arrival(shared::room_messages::SyncUpdate{code, host.encode_state_as_update_v1({})})));
  const auto named = [&] {
    for (const auto& r : w.service.requests_to("POST", "/api/rooms/recent"))
      if (r.body.find("Duet in G") != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(w.frames_until(named)) << "the account's rooms learn the name";
  const auto* room = std::get_if<mode::Room>(&w.app->mode);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->name, std::optional<std::string>("Duet in G"));
  const auto& items = w.app->history->config.items;
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const history::HistoryItem& i) {
    return i.id == code && i.name == std::optional<std::string>("Duet in G");
  }));
}

// The cross-device test driver keeps what its run signs in in memory: the store it puts in place
// before the first frame is the one the account keeps the session in.
TEST(AppAccount, TheTestDriversInMemoryStoreKeepsTheSession) {
  AccountWindow w;
  w.script_signed_in_service();
  test_driver::CrossTestDriver::install(*w.app, test_driver::CrossTestConfig{});
  const credentials::CredentialStore* installed = w.app->account->store.get();
  ASSERT_NE(installed, nullptr);
  w.sign_in();
  EXPECT_EQ(w.app->account->store.get(), installed);
  auto kept = w.app->account->store->load();
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->token, "sess-2");
}

}  // namespace
}  // namespace client::app
