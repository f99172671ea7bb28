// The room-share window's calls to the account service, in the window against the scripted
// service: inviting with the session's token and listing the room's invitations, and asking for
// the workshops the user hosts, and the access of a room hosted from the form.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "client/src/app/app.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/ui/chrome/menus.hpp"
#include "client/src/ui/chrome/view_menu.hpp"
#include "client/src/ui/menu/menus.hpp"
#include "client/src/library/manager.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/history/history.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/account/account.hpp"
#include "client/tests/app_account_support.hpp"
#include "client/tests/sent_json.hpp"
#include "tests/support/fake_account_service.hpp"

namespace client::app {
namespace {

using client::testing::json_field;
using testing_support::AccountWindow;

// A blank one-page score written into a folder of its own (made here), for a room to be hosted over.
std::filesystem::path blank_score(const std::filesystem::path& dir, const char* name) {
  std::filesystem::create_directories(dir);
  const auto pdf = dir / name;
  const auto bytes = std::get<std::vector<uint8_t>>(pdf::generate_blank_pdf({}));
  std::ofstream(pdf, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return pdf;
}

// Signs in, opens the score and asks for the room's set-up form, as the Share Room command does.
bool sign_in_and_open_share_form(AccountWindow& w, const std::filesystem::path& pdf) {
  w.script_signed_in_service();
  w.sign_in();
  if (!w.app->open_file_path(pdf)) return false;
  w.app->commands->push(commands::Command::ShareRoom);
  w.frames(3);
  return true;
}

// The live panel of a hosted room invites through the service with the session's token; the
// names stay in the form until the answer, which is told, and the room's invitations are listed.
TEST(AppAccountScreens, TheShareWindowInvitesThroughTheServiceAndListsTheInvitations) {
  AccountWindow w;
  w.script_signed_in_service();
  w.service.answer_json("POST", "/api/rooms/INVITE0001/invite", 200, R"({"invited":"leo"})");
  w.service.answer_json("GET", "/api/rooms/INVITE0001/invitations", 200,
                        R"({"invitations":[{"id":4,"username":"leo","status":"pending"}]})");
  // Hosting tells the service who may join on a thread of its own: accepted, it says nothing in
  // the form (refused, its sentence would take the form's message whenever its answer came in,
  // before or after the invitation's).
  w.service.answer_json("POST", "/api/rooms/INVITE0001/access", 200, "{}");
  w.sign_in();
  const auto dir = std::filesystem::temp_directory_path() / ("app_account_invite_" + std::to_string(::getpid()));
  const auto pdf = blank_score(dir, "Duet.pdf");
  ASSERT_TRUE(w.app->open_file_path(pdf));
  room_share::share_room_with_code(*w.app, "INVITE0001", "Duet");
  w.frames(2);
  rooms_frame::RoomShareWindow& share = *w.app->rooms->share;
  ASSERT_TRUE(share.open && share.room_window_live);
  share.form.invite_text = "leo";
  w.frames(2);
  ASSERT_GT(share.layout.send_invites.width(), 0) << "the host, signed in, may invite";
  // One frame takes the click and sends; an answer is taken in a later frame at the earliest, so
  // the name is still in the form after it (more frames could already hold the answer).
  w.h.advance(std::chrono::seconds(1));
  w.h.click({share.layout.send_invites.center().x, share.layout.send_invites.center().y});
  w.h.run_frame(*w.app);
  EXPECT_FALSE(share.form.invite_text.empty()) << "the name waits for the service's answer";
  ASSERT_TRUE(w.frames_until([&] { return !share.room_invitations.empty(); }));
  const auto sent = w.service.requests_to("POST", "/api/rooms/INVITE0001/invite");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer sess-2");
  EXPECT_EQ(json_field(sent[0].body, "username"), R"("leo")");
  EXPECT_EQ(json_field(sent[0].body, "read_only"), "false");
  EXPECT_TRUE(share.form.invite_text.empty()) << "answered: the picks are cleared";
  EXPECT_EQ(share.form.message, std::optional<std::string>("Invited 1 person."));
  EXPECT_FALSE(share.form.message_is_error);
  EXPECT_EQ(share.room_invitations[0].username, "leo");
  EXPECT_TRUE(w.frames_until([&] { return w.service.requests_to("POST", "/api/rooms/INVITE0001/access").size() == 1; }))
      << "hosting told the service who may join";
  EXPECT_FALSE(share.form.message_is_error);
  std::filesystem::remove_all(dir);
}

// A room hosted from the set-up form with "invite only" and the view-only code tells the service
// so, with the session's token, the room's code and its name; an open room says so too. Either
// way the room is recorded among the account's recent rooms, as hosted.
TEST(AppAccountScreens, HostingSendsTheRoomsAccessChosenInTheForm) {
  const auto dir = std::filesystem::temp_directory_path() / ("app_account_access_" + std::to_string(::getpid()));
  const auto pdf = blank_score(dir, "Duet.pdf");
  const struct {
    bool open, read_only;
    const char* invite_only;
    const char* read_only_code;
  } cases[] = {{false, true, "true", "true"}, {true, false, "false", "false"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.open);
    AccountWindow w;
    ASSERT_TRUE(sign_in_and_open_share_form(w, pdf));
    rooms_frame::RoomShareWindow& share = *w.app->rooms->share;
    ASSERT_GT(share.layout.share.width(), 0) << "the set-up form is shown";
    // The form's two choices, as its ticks leave them.
    share.form.shared_with_code = c.open;
    share.form.read_only_code = c.read_only;
    w.frames(1);
    w.h.click({share.layout.share.center().x, share.layout.share.center().y});
    w.frames(2);
    const auto* room = std::get_if<mode::Room>(&w.app->mode);
    ASSERT_TRUE(room && room->hosted);
    const std::string path = "/api/rooms/" + room->code + "/access";
    ASSERT_TRUE(w.frames_until([&] { return !w.service.requests_to("POST", path).empty(); }));
    const auto sent = w.service.requests_to("POST", path);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer sess-2");
    EXPECT_EQ(json_field(sent[0].body, "invite_only"), c.invite_only);
    EXPECT_EQ(json_field(sent[0].body, "read_only_code"), c.read_only_code);
    EXPECT_EQ(json_field(sent[0].body, "room_name"), R"("Duet")");
    // The hosted room is among the account's recent rooms.
    ASSERT_TRUE(w.frames_until([&] {
      for (const auto& r : w.service.requests_to("POST", "/api/rooms/recent"))
        if (json_field(r.body, "room_code") == "\"" + room->code + "\"") return true;
      return false;
    }));
    for (const auto& r : w.service.requests_to("POST", "/api/rooms/recent"))
      if (json_field(r.body, "room_code") == "\"" + room->code + "\"") {
        EXPECT_EQ(json_field(r.body, "hosted"), "true");
        // Its history entry as it stands: under the settings' user name, with the room's name.
        EXPECT_EQ(json_field(r.body, "joined_as"), "\"" + w.app->history->config.username + "\"");
        EXPECT_EQ(json_field(r.body, "room_name"), R"("Duet")");
        EXPECT_EQ(r.header("Authorization"), "Bearer sess-2");
      }
  }
  std::filesystem::remove_all(dir);
}

// A room hosted over a score of the library takes the score's description for its information;
// a score the library does not hold sends none.
TEST(AppAccountScreens, HostingAScoreOfTheLibraryCopiesItsDescriptionToTheRoom) {
  const auto dir = std::filesystem::temp_directory_path() / ("app_account_info_" + std::to_string(::getpid()));
  const auto pdf = blank_score(dir, "Duet.pdf");
  for (bool in_library : {true, false}) {
    SCOPED_TRACE(in_library);
    AccountWindow w;
    ASSERT_TRUE(sign_in_and_open_share_form(w, pdf));
    // The score as the library describes it, or (the record the opening made taken out again,
    // once it is there) not in the library at all.
    library::LibraryManager& lib = *library_calls::manager(*w.app);
    ASSERT_TRUE(w.frames_until([&] {
      return std::any_of(lib.manifest().scores.begin(), lib.manifest().scores.end(),
                         [&](const shared::library::ScoreRecord& r) { return r.file_path == pdf.string(); });
    })) << "the opened score joins the library";
    auto& scores = lib.manifest_mut().scores;
    scores.clear();
    if (in_library) {
      shared::library::ScoreRecord r;
      r.id = "score-1";
      r.file_path = pdf.string();
      r.title = "Duet in G";
      r.composers = {"Ann Lee"};
      r.difficulty = 3;
      scores.push_back(r);
    }
    rooms_frame::RoomShareWindow& share = *w.app->rooms->share;
    ASSERT_GT(share.layout.share.width(), 0) << "the set-up form is shown";
    w.h.click({share.layout.share.center().x, share.layout.share.center().y});
    w.frames(2);
    const auto* room = std::get_if<mode::Room>(&w.app->mode);
    ASSERT_TRUE(room && room->hosted);
    const std::string info = "/api/rooms/" + room->code + "/info/from-score";
    // The access request goes after it in the same frame (an unscripted answer is dropped unsaid).
    const std::string access = "/api/rooms/" + room->code + "/access";
    ASSERT_TRUE(w.frames_until([&] { return !w.service.requests_to("POST", access).empty(); }));
    if (!in_library) {
      w.frames(4);
      EXPECT_TRUE(w.service.requests_to("POST", info).empty());
      continue;
    }
    ASSERT_TRUE(w.frames_until([&] { return !w.service.requests_to("POST", info).empty(); }));
    const auto got = w.service.requests_to("POST", info);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header("Authorization"), "Bearer sess-2");
    EXPECT_EQ(json_field(got[0].body, "title"), R"("Duet in G")");
    EXPECT_EQ(json_field(got[0].body, "composers"), R"(["Ann Lee"])");
    EXPECT_EQ(json_field(got[0].body, "difficulty"), "3");
  }
  std::filesystem::remove_all(dir);
}

// Opening the share window over a score asks for the workshops the user hosts and hands their
// list to the window's invite picker.
TEST(AppAccountScreens, TheShareWindowAsksForTheHostedWorkshops) {
  AccountWindow w;
  w.script_signed_in_service();
  w.service.answer_json("GET", "/api/workshops/hosting-active", 200, R"({"workshops":[
      {"id":"w1","title":"Strings","status":"current","participants":[{"user_id":"u1","username":"Kim"}],
       "waitlisted":[]}]})");
  w.sign_in();
  const auto dir = std::filesystem::temp_directory_path() / ("app_account_workshops_" + std::to_string(::getpid()));
  const auto pdf = blank_score(dir, "Trio.pdf");
  ASSERT_TRUE(w.app->open_file_path(pdf));
  room_share::trigger_share_room(*w.app);
  rooms_frame::RoomShareWindow& share = *w.app->rooms->share;
  ASSERT_TRUE(w.frames_until([&] { return !share.form.workshops.empty(); }));
  EXPECT_EQ(share.form.workshops[0].title, "Strings");
  const auto asked = w.service.requests_to("GET", "/api/workshops/hosting-active");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].header("Authorization"), "Bearer sess-2");
  std::filesystem::remove_all(dir);
}

// What reached the account after its answers were applied earlier in the frame is looked at once
// more after the audio codes' answer: the lists are applied and handed on (the rooms to the
// settings, the workshops to the share window), the share window's answers go to it, and every
// other answer goes back, in its order, for the next frame's drain, which is asked for at once.
TEST(AppAccountScreens, WhatArrivesLateInTheFrameIsTakenOrSentBackForTheNextFrame) {
  AccountWindow w;
  w.script_signed_in_service();
  w.sign_in();
  auth::AuthController& c = *w.app->account->auth;
  // The sign-in's own requests answered and handed on first.
  ASSERT_TRUE(w.frames_until([&] { return c.recent_rooms_loads >= 1 && c.invitation_loads >= 1; }));
  w.frames(3);
  const api::Providers before = c.providers;
  api::Providers first = before, second = before;
  first.email = !before.email;
  second.email = !before.email;
  second.apple_web = !before.apple_web;
  history::RemoteRecentRoom room;
  room.room_code = "ROOM42";
  room.joined_as = "ann";
  api::HostingWorkshop brass;
  brass.id = "w9";
  brass.title = "Brass";
  const auto tx = c.sender();
  ASSERT_TRUE(tx.send(auth::AuthEvent(std::in_place_type<auth::event::ProvidersLoaded>, auth::event::ProvidersLoaded{first})));
  ASSERT_TRUE(tx.send(auth::AuthEvent(std::in_place_type<auth::event::RecentRoomsLoaded>,
                                      auth::event::RecentRoomsLoaded{{room}})));
  ASSERT_TRUE(tx.send(auth::AuthEvent(std::in_place_type<auth::event::WorkshopsLoaded>,
                                      auth::event::WorkshopsLoaded{{brass}})));
  ASSERT_TRUE(tx.send(auth::AuthEvent(std::in_place_type<auth::event::ProvidersLoaded>, auth::event::ProvidersLoaded{second})));
  ASSERT_TRUE(tx.send(auth::AuthEvent(std::in_place_type<auth::event::RoomAccessFailed>,
                                      auth::event::RoomAccessFailed{"This room could not be changed."})));

  // The application's own step, as its frame runs it after the audio codes' answer.
  const auto& names = w.app->frame_schedule.names;
  const auto at = std::find(names.begin(), names.end(), "account answers");
  ASSERT_NE(at, names.end());
  const auto codes = std::find(names.begin(), names.end(), "audio QR answers");
  ASSERT_NE(codes, names.end());
  EXPECT_LT(codes - names.begin(), at - names.begin());
  platform::shell::FrameRequests requests;
  auto signal = std::make_shared<platform::shell::RepaintSignal>([] { return platform::shell::Clock::now(); }, [] {});
  platform::shell::Frame frame(w.h.imgui(), signal, platform::shell::Clock::now(), platform::shell::Clock::now(), {},
                               requests);
  w.app->frame_schedule.steps[static_cast<std::size_t>(at - names.begin())](frame);

  const auto& items = w.app->history->config.items;
  const bool listed = std::any_of(items.begin(), items.end(), [](const history::HistoryItem& i) {
    return i.item_type == history::ItemType::RemoteRoom && i.id == "ROOM42";
  });
  EXPECT_TRUE(listed) << "the rooms handed to the settings";
  EXPECT_FALSE(c.recent_rooms.has_value()) << "the list is taken";
  const rooms_frame::RoomShareWindow& share = *w.app->rooms->share;
  ASSERT_EQ(share.form.workshops.size(), 1u);
  EXPECT_EQ(share.form.workshops[0].title, "Brass");
  EXPECT_FALSE(c.hosting_workshops.has_value()) << "the list is taken";
  ASSERT_TRUE(share.form.message.has_value());
  EXPECT_EQ(*share.form.message, "This room could not be changed.");
  EXPECT_TRUE(share.form.message_is_error);
  // The providers' answers wait for the next frame, which is asked for now, and come in their order.
  EXPECT_EQ(c.providers, before);
  EXPECT_TRUE(signal->peek().now);
  w.frames(1);
  EXPECT_EQ(c.providers, second);
}

// A room hosted by the signed-in user over a blank score in `dir`, its window closed again and
// the invitations it listed forgotten, so that what opens the window next is seen asking for them
// (the service answers with one pending invitation of `invitee`).
rooms_frame::RoomShareWindow& hosted_room_with_its_window_closed(AccountWindow& w, const std::filesystem::path& dir,
                                                                  const std::string& code, const char* score,
                                                                  const std::string& invitee) {
  w.script_signed_in_service();
  w.service.answer_json("GET", "/api/rooms/" + code + "/invitations", 200,
                        R"({"invitations":[{"id":7,"username":")" + invitee + R"(","status":"pending"}]})");
  w.service.answer_json("POST", "/api/rooms/" + code + "/access", 200, "{}");
  w.sign_in();
  const auto pdf = blank_score(dir, score);
  EXPECT_TRUE(w.app->open_file_path(pdf));
  room_share::share_room_with_code(*w.app, code, std::filesystem::path(score).stem().string());
  w.frames(3);
  rooms_frame::RoomShareWindow& share = *w.app->rooms->share;
  share.open = false;
  share.room_invitations.clear();
  return share;
}

// The View menu's "Connected Users" in a room opens the room's window and asks the service again
// for the room's invitations, which the window lists.
TEST(AppAccountScreens, ConnectedUsersOpensTheRoomWindowAndAsksForTheInvitations) {
  AccountWindow w;
  const auto dir = std::filesystem::temp_directory_path() / ("app_account_users_" + std::to_string(::getpid()));
  rooms_frame::RoomShareWindow& share = hosted_room_with_its_window_closed(w, dir, "USERS00001", "Quartet.pdf", "ana");
  const std::size_t asked_before = w.service.requests_to("GET", "/api/rooms/USERS00001/invitations").size();
  ui::chrome::ViewRow users;
  users.action = ui::chrome::ViewAction::ConnectedUsers;
  w.app->menus->picked_view = users;
  ASSERT_TRUE(w.frames_until([&] { return !share.room_invitations.empty(); }));
  EXPECT_TRUE(share.open && share.room_window_live);
  EXPECT_EQ(w.service.requests_to("GET", "/api/rooms/USERS00001/invitations").size(), asked_before + 1);
  EXPECT_EQ(share.room_invitations[0].username, "ana");
  std::filesystem::remove_all(dir);
}

// The Collaboration menu's "Share Room", clicked by the room's host, opens the room's window and
// asks the service again for the workshops the user hosts and for the room's invitations.
TEST(AppAccountScreens, TheMenusShareRoomInARoomAsksForTheWorkshopsAndTheInvitations) {
  AccountWindow w;
  const auto dir = std::filesystem::temp_directory_path() / ("app_account_menu_share_" + std::to_string(::getpid()));
  rooms_frame::RoomShareWindow& share = hosted_room_with_its_window_closed(w, dir, "MENUSHARE1", "Trio.pdf", "eva");
  const std::size_t invitations_before = w.service.requests_to("GET", "/api/rooms/MENUSHARE1/invitations").size();
  const std::size_t workshops_before = w.service.requests_to("GET", "/api/workshops/hosting-active").size();
  ui::chrome::MenuContext ctx;
  ctx.mode = ui::chrome::AppMode::Room;
  ctx.host = true;
  const std::vector<ui::chrome::MenuRow> rows = ui::chrome::collaboration_menu(ctx);
  ASSERT_EQ(rows[0].label, "Share Room");
  ASSERT_TRUE(rows[0].enabled);
  w.app->menus->picked = rows[0];
  // The workshops are asked for by a worker of their own, which may come after the invitations.
  ASSERT_TRUE(w.frames_until([&] {
    return !share.room_invitations.empty() &&
           w.service.requests_to("GET", "/api/workshops/hosting-active").size() > workshops_before;
  }));
  EXPECT_TRUE(share.open && share.room_window_live);
  EXPECT_EQ(w.service.requests_to("GET", "/api/rooms/MENUSHARE1/invitations").size(), invitations_before + 1);
  EXPECT_EQ(w.service.requests_to("GET", "/api/workshops/hosting-active").size(), workshops_before + 1);
  EXPECT_EQ(share.room_invitations[0].username, "eva");
  std::filesystem::remove_all(dir);
}

// Ctrl+Shift+H, pressed by the room's host, opens the room's window as the menus' "Share Room"
// does and asks again for the workshops the user hosts, but not for the room's invitations.
TEST(AppAccountScreens, TheShareChordInARoomAsksForTheWorkshopsButNotTheInvitations) {
  AccountWindow w;
  const auto dir = std::filesystem::temp_directory_path() / ("app_account_chord_share_" + std::to_string(::getpid()));
  rooms_frame::RoomShareWindow& share = hosted_room_with_its_window_closed(w, dir, "CHORDSHARE", "Trio.pdf", "eva");
  const std::size_t invitations_before = w.service.requests_to("GET", "/api/rooms/CHORDSHARE/invitations").size();
  const std::size_t workshops_before = w.service.requests_to("GET", "/api/workshops/hosting-active").size();
  w.h.tap_key(platform::shell::Key::H, platform::shell::Modifiers{.ctrl = true, .shift = true});
  ASSERT_TRUE(w.frames_until(
      [&] { return w.service.requests_to("GET", "/api/workshops/hosting-active").size() > workshops_before; }));
  w.frames(3);
  EXPECT_TRUE(share.open && share.room_window_live);
  EXPECT_EQ(w.service.requests_to("GET", "/api/workshops/hosting-active").size(), workshops_before + 1);
  EXPECT_EQ(w.service.requests_to("GET", "/api/rooms/CHORDSHARE/invitations").size(), invitations_before);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace client::app
