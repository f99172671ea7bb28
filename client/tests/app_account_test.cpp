// Signing in and out in the window, through the application object in the headless window against
// the scripted account service: the start page, the session kept in the store, the user's name and
// the account's rooms. Invitations and deleting rooms are tested in app_account_rooms_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/src/account/account.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/credentials/credentials.hpp"
#include "client/src/history/history.hpp"
#include "client/src/test_driver/test_session.hpp"
#include "client/tests/app_account_support.hpp"
#include "client/tests/sent_json.hpp"
#include "platform/src/shell/first_frame_gate.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/support/eventually.hpp"

namespace client::app {
namespace {

using testing_support::AccountWindow;
using testing_support::contains;

TEST(AppAccount, SignInShowsTheAccountAndItsRoomsAndSignOutClearsIt) {
  AccountWindow w;
  w.script_signed_in_service();
  w.frames();
  EXPECT_TRUE(contains(w.app->start->layout.texts, std::string(start_page::kRoomsNeedAccount)));
  ASSERT_GT(w.app->start->layout.sign_in.width(), 0) << "the service is reachable: the page offers signing in";
  w.click(w.app->start->layout.sign_in);
  AccountState& a = *w.app->account;
  ASSERT_TRUE(a.sign_in_open);
  ASSERT_GT(a.sign_in_layout.email_sign_in.width(), 0);
  a.form = {"ann@example.com", "hunter22"};
  w.click(a.sign_in_layout.email_sign_in);
  ASSERT_TRUE(w.frames_until([&] { return account::signed_in(*w.app) && !w.app->start->layout.tiles.empty(); }));

  EXPECT_FALSE(a.sign_in_open) << "signing in closes the screen";
  EXPECT_TRUE(contains(w.app->start->layout.texts, "Signed in as ann@example.com")) << "the page names the account";
  EXPECT_FALSE(contains(w.app->start->layout.texts, std::string(start_page::kRoomsNeedAccount)));
  const auto login = w.service.requests_to("POST", "/api/auth/email/login");
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(client::testing::json_field(login[0].body, "email"), R"("ann@example.com")");
  EXPECT_TRUE(a.form.password.empty()) << "the typed password is not kept once used";
  // The session outlives the window in the store, and the settings take the account's name.
  const auto kept = a.store->load();
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, (credentials::StoredCredential{"sess-2", "ann@example.com"}));
  EXPECT_EQ(w.app->history->config.username, "ann");
  auto saved = history::HistoryManager::at(w.app->test_session->dir() / "history.json");
  EXPECT_EQ(saved.config.username, "ann");
  // The account's rooms and invitations arrive on the page, asked for with the session's token.
  EXPECT_EQ(w.app->start->layout.tiles[0].code, "ROOM01");
  ASSERT_TRUE(w.frames_until([&] { return w.app->start->layout.invitations.size() == 1; }));
  for (auto [method, path] : {std::pair{"POST", "/api/rooms/recent/sync"}, std::pair{"GET", "/api/invitations"}}) {
    const auto got = w.service.requests_to(method, path);
    ASSERT_FALSE(got.empty()) << path;
    EXPECT_EQ(got.back().header("Authorization"), "Bearer sess-2") << path;
  }

  w.click(w.app->start->layout.sign_out);
  EXPECT_FALSE(account::signed_in(*w.app));
  EXPECT_FALSE(a.store->load()) << "signing out removes the kept session";
  w.frames();
  EXPECT_TRUE(contains(w.app->start->layout.texts, std::string(start_page::kRoomsNeedAccount)));
  EXPECT_TRUE(w.app->start->layout.tiles.empty()) << "the account's rooms leave with it";
  EXPECT_TRUE(w.app->start->layout.invitations.empty());
}

TEST(AppAccount, AStoredSessionSignsInAtStartAndAFailedOneIsTold) {
  AccountWindow w;
  w.script_signed_in_service();
  w.frames(1);  // the first frame chooses the store
  // Kept by an earlier run: restored before any request is answered.
  AccountState& a = *w.app->account;
  a.started = true;
  ASSERT_TRUE(a.store->store({"sess-2", "ann@example.com"}));
  a.restore_done = false;
  w.frames(1);
  EXPECT_TRUE(account::signed_in(*w.app));
  ASSERT_TRUE(w.frames_until([&] { return contains(w.app->start->layout.texts, "Signed in as ann@example.com"); }));
  EXPECT_TRUE(w.service.requests_to("POST", "/api/auth/email/login").empty());
  // The restore asks once for the invitations and syncs the rooms once.
  ASSERT_TRUE(w.frames_until([&] {
    return !w.service.requests_to("POST", "/api/rooms/recent/sync").empty() &&
           !w.service.requests_to("GET", "/api/invitations").empty();
  }));
  w.frames(4);
  EXPECT_EQ(w.service.requests_to("GET", "/api/invitations").size(), 1u);
  EXPECT_EQ(w.service.requests_to("POST", "/api/rooms/recent/sync").size(), 1u);

  // A wrong password: the screen stays open with the service's sentence.
  w.click(w.app->start->layout.sign_out);
  w.service.replace("POST", "/api/auth/email/login",
                    tests::support::json_answer(401, R"({"error":"invalid_credentials"})"));
  w.click(w.app->start->layout.sign_in);
  a.form = {"ann@example.com", "wrong"};
  w.click(a.sign_in_layout.email_sign_in);
  ASSERT_TRUE(w.frames_until([&] { return std::holds_alternative<auth::state::Failed>(a.auth->state); }));
  w.frames();
  EXPECT_TRUE(a.sign_in_open);
  EXPECT_FALSE(account::signed_in(*w.app));
  const std::string sentence = std::get<auth::state::Failed>(a.auth->state).sentence;
  EXPECT_FALSE(sentence.empty());
  EXPECT_TRUE(contains(a.sign_in_layout.texts, sentence));
  EXPECT_FALSE(a.store->load());
  w.click(a.sign_in_layout.close);
  EXPECT_FALSE(a.sign_in_open);
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// The account starts in the first frame: the stored session is read and the sign-in providers
// are asked for then.
TEST(AppAccount, TheStoredSessionIsRestoredInTheFirstFrame) {
  AccountWindow w;
  w.script_signed_in_service();
  EXPECT_FALSE(w.app->account->restore_done);
  w.frames(1);
  EXPECT_TRUE(w.app->account->restore_done);
  EXPECT_TRUE(w.frames_until([&] { return !w.service.requests_to("GET", "/api/auth/providers").empty(); }));
}

// In a window that waits for its first frame (the desktop's), the account still starts in the
// first frame, but what it asks of the service leaves once that frame is drawn: the second frame
// opens the way. A window closed before its second frame lets them go without asking.
TEST(AppAccount, TheFirstFramesRequestsLeaveOnceItIsDrawn) {
  auto gated = [] {
    AppServices services = AppServices::offline();
    services.first_frame_shown = std::make_shared<platform::shell::FirstFrameGate>();
    return services;
  };
  {
    AppServices services = gated();
    AccountWindow w(services);
    w.script_signed_in_service();
    w.frames(1);
    EXPECT_TRUE(w.app->account->restore_done);
    EXPECT_FALSE(services.first_frame_shown->is_open());
    EXPECT_TRUE(w.service.requests_to("GET", "/api/auth/providers").empty()) << "asked before the first frame was drawn";
    w.frames(1);
    EXPECT_TRUE(services.first_frame_shown->is_open());
    EXPECT_TRUE(w.frames_until([&] { return !w.service.requests_to("GET", "/api/auth/providers").empty(); }));
  }
  AccountWindow w(gated());
  w.script_signed_in_service();
  w.frames(1);
  ASSERT_TRUE(w.app->account->restore_done);
  w.holder.reset();  // the account's workers are joined
  EXPECT_TRUE(w.service.requests().empty());
}

// What the others ask of the account service (the rooms' polls, the room-share window, the
// library's room search and room info) is carried out by the account at once, in the frame that
// asked: each request reaches the service before another frame runs.
TEST(AppAccount, TheServiceRequestsTheOthersAskForLeaveFromTheAccountAtOnce) {
  AccountWindow w;
  w.script_signed_in_service();
  w.frames();
  w.sign_in();
  namespace cmd = client::frame::commands;
  struct Row {
    const char* name;
    cmd::Queued asked;
    const char* method;
    const char* path;
    const char* target;  // the path with its query, as it reaches the service
  };
  // The library's card on the start page asks for the whole room library too, at a time of its
  // own: the search is told apart by its words, never by the number of requests to the path.
  const Row rows[] = {
      {"invitations", {cmd::Command::RefreshInvitations}, "GET", "/api/invitations", "/api/invitations"},
      {"recent rooms", {cmd::Command::RefreshRecentRooms}, "GET", "/api/rooms/recent", "/api/rooms/recent"},
      {"hosted workshops", {cmd::Command::RefreshHostingWorkshops}, "GET", "/api/workshops/hosting-active",
       "/api/workshops/hosting-active"},
      {"room search", {cmd::Command::SearchRooms, cmd::Text{"jazz"}}, "GET", "/api/rooms/library",
       "/api/rooms/library?q=jazz"},
      {"room info", {cmd::Command::SaveRoomInfo, cmd::RoomInfoEdit{"ROOM01", {}}}, "PUT", "/api/rooms/ROOM01/info",
       "/api/rooms/ROOM01/info"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto arrived = [&] {
      const auto r = w.service.requests_to(row.method, row.path);
      return static_cast<std::size_t>(std::count_if(r.begin(), r.end(), [&](const auto& q) { return q.target == row.target; }));
    };
    const std::size_t before = arrived();
    command_step::asking(*w.app, *w.app->commands, [&](cmd::Commands& out) { out.queued.push_back(row.asked); });
    const auto& left = w.app->commands->queued;
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [&](const cmd::Queued& q) { return q == row.asked; }))
        << "carried out, not left for the commands step";
    EXPECT_TRUE(test_support::eventually([&] { return arrived() >= before + 1; }));
  }
}

}  // namespace
}  // namespace client::app
