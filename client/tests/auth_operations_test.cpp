// The controller's account, room and invitation operations end to end: what they send, which
// events come back, and what they do while signed out.
#include <gtest/gtest.h>

#include "client/src/auth/controller.hpp"
#include "client/tests/auth_test_support.hpp"
#include "client/tests/sent_json.hpp"

namespace client::auth {
namespace {

using testing::drain_until;
using testing::ServiceFixture;
using tests::support::json_answer;

// Writes the signed-in state straight into the controller, so no sign-in request reaches the fake
// service and the request counts in the tests below hold only what each test asks for.
AuthController signed_in(AuthServices s = AuthServices::system()) {
  AuthController c(std::move(s));
  Identity id;
  id.token = "tok";
  id.email = "ann@example.com";
  c.state = state::SignedIn{id};
  return c;
}

// The fixture is declared before the controller, here and below, so AUTH_SERVER_URL is set before
// the first call and the service outlives the controller, since locals are destroyed in reverse
// order.
TEST(Operations, SignedOutTheyDoNothing) {
  ServiceFixture f;
  AuthController c;
  c.set_username("ann", Repaint{});
  c.request_deletion_code(Repaint{});
  c.open_profile_editor(Repaint{});
  c.refresh_recent_rooms(Repaint{});
  c.invite_many("R", std::nullopt, {"bo"}, {}, Repaint{});
  c.refresh_invitations(Repaint{});
  c.refresh_hosting_workshops(Repaint{});
  // A planted error shows that a signed-out search resets the library: the comparison with a fresh
  // RoomLibrary would fail if "old" were left. The sequence number stays 0 because no search was
  // started.
  c.room_library.error = "old";
  c.search_rooms("x", Repaint{});
  EXPECT_FALSE(c.username_busy);
  EXPECT_FALSE(c.busy);
  EXPECT_EQ(c.room_library, api::RoomLibrary{});
  EXPECT_EQ(c.room_library_seq, 0u);
  // Whatever they would have sent would be queued by now behind this one.
  c.fetch_providers(Repaint{});
  // That nothing was sent cannot be waited for, so the test waits for a later request that also
  // works signed out. A total of 1 is then that request alone.
  ASSERT_TRUE(f.service.wait_for("GET", "/api/auth/providers", 1));
  EXPECT_EQ(f.service.requests().size(), 1u);
}

// One 404 from a recent-rooms route clears server_syncs_rooms, after which refreshing, recording
// and deleting recent rooms send nothing, although the controller is still signed in.
TEST(Operations, RecentRoomsTurnOffForGoodOn404) {
  ServiceFixture f;
  f.service.answer_json("POST", "/api/rooms/recent/ROOM01/archive", 404, "{}");
  f.service.answer_json("GET", "/api/invitations", 200, R"({"invitations":[]})");
  auto c = signed_in();
  c.archive_recent_room("ROOM01", Repaint{});
  // The worker's answer changes the controller only when it is drained. Without this wait the
  // calls below could run while the flag is still true and send their requests.
  ASSERT_TRUE(drain_until(c, [&] { return !c.server_syncs_rooms; }));
  c.refresh_recent_rooms(Repaint{});
  c.record_recent_room(api::RemoteRecentRoom{"ROOM01"}, Repaint{});
  c.delete_room("ROOM01", Repaint{});
  // Invitations do not depend on the flag, so this request still goes out and marks the point by
  // which the three calls above would have been seen.
  c.refresh_invitations(Repaint{});
  ASSERT_TRUE(f.service.wait_for("GET", "/api/invitations", 1));
  EXPECT_EQ(f.service.requests().size(), 2u);  // the archive and the invitations, nothing else
}

TEST(Operations, RecentRoomsListReplacesWhatTheFrameHasNotTaken) {
  ServiceFixture f;
  f.service.answer_json("POST", "/api/rooms/recent/sync", 200, R"({"rooms":[{"room_code":"ROOM02"}]})");
  auto c = signed_in();
  // Stands for a list that arrived earlier and was not yet picked up. The answer must replace it:
  // if the rooms were appended, at(0) would stay "OLD" and the wait would time out.
  c.recent_rooms = std::vector<api::RemoteRecentRoom>{api::RemoteRecentRoom{"OLD"}};
  c.backfill_recent_rooms({api::RemoteRecentRoom{"ROOM02"}}, Repaint{});
  ASSERT_TRUE(drain_until(c, [&] { return c.recent_rooms && c.recent_rooms->at(0).room_code == "ROOM02"; }));
}

TEST(Operations, OnlyTheLatestRoomSearchIsAdopted) {
  AuthController c = signed_in();
  // Two searches, answered out of order.
  c.room_library_seq = 2;
  // With the sequence at 2, answer 1 belongs to a search that has been overtaken. It must change
  // nothing, not even the loading flag, because answer 2 is still on its way.
  c.room_library.loading = true;
  c.adopt_room_library(1, std::vector<api::RoomCard>{api::RoomCard{"OLD"}});
  EXPECT_TRUE(c.room_library.loading);
  EXPECT_TRUE(c.room_library.cards.empty());
  c.adopt_room_library(2, std::vector<api::RoomCard>{api::RoomCard{"NEW"}});
  EXPECT_FALSE(c.room_library.loading);
  ASSERT_EQ(c.room_library.cards.size(), 1u);
  // A failure under the current number sets the error but keeps the card already found, so a
  // failed search does not empty the list. Adopting an answer does not use its number up, as 2 is
  // accepted twice.
  c.adopt_room_library(2, base::Result<std::vector<api::RoomCard>>(base::err("rooms: HTTP 500 Internal Server Error")));
  EXPECT_EQ(c.room_library.error, "rooms: HTTP 500 Internal Server Error");
  EXPECT_EQ(c.room_library.cards.size(), 1u);
  // Room information lands on the first card with that exact code; an unknown code clears the error.
  api::RoomInfo info;
  info.title = "Suite";
  c.adopt_room_info("NEW", info);
  EXPECT_EQ(c.room_library.cards[0].info.title, "Suite");
  EXPECT_FALSE(c.room_library.error);
  c.room_library.error = "x";
  c.adopt_room_info("ELSEWHERE", info);
  EXPECT_FALSE(c.room_library.error);
}

TEST(Operations, SearchAgainstTheService) {
  ServiceFixture f;
  f.service.answer_json("GET", "/api/rooms/library", 200, R"({"rooms":[{"room_code":"ROOM01"}]})");
  auto c = signed_in();
  c.search_rooms("bach", Repaint{});
  c.search_rooms("", Repaint{});
  // The number rises at the call, not at the answer. If the answer to "bach" is drained first it
  // carries number 1 and leaves loading set, so the wait below ends only with the second search.
  EXPECT_EQ(c.room_library_seq, 2u);
  EXPECT_TRUE(c.room_library.loading);
  ASSERT_TRUE(drain_until(c, [&] { return !c.room_library.loading; }));
  EXPECT_EQ(c.room_library.cards.size(), 1u);
}

// The two answers for the same invite route are used in the order they were added: bo gets the 200
// and cy the 409. Names with full access are sent before the read-only ones, and a refused name
// does not stop the reload of the room's invitations.
TEST(Operations, InviteManySendsEachNameThenReloads) {
  ServiceFixture f;
  f.service.answer_json("POST", "/api/rooms/ROOM01/invite", 200, "{}");
  f.service.answer_json("POST", "/api/rooms/ROOM01/invite", 409, R"({"message":"Already invited."})");
  f.service.answer_json("GET", "/api/rooms/ROOM01/invitations", 200,
                        R"({"invitations":[{"id":1,"username":"bo","status":"invited"}]})");
  auto c = signed_in();
  c.invite_many("ROOM01", std::string("Duo"), {"bo"}, {"cy"}, Repaint{});
  DrainResult all;
  // The two events may come out of different drains, so they are gathered in `all`. Their order
  // matters: std::get below throws if the reload comes before the invite result.
  ASSERT_TRUE(drain_until(
      c, [&] { return all.frame_events.size() == 2; }, &all));
  const auto& sent = std::get<event::InvitesSent>(all.frame_events[0]).result;
  EXPECT_EQ(sent.sent, 1u);
  EXPECT_EQ(sent.failures, (std::vector<std::pair<std::string, std::string>>{{"cy", "Already invited."}}));
  EXPECT_EQ(std::get<event::RoomInvitationsLoaded>(all.frame_events[1]).invites.size(), 1u);
  auto invites = f.service.requests_to("POST", "/api/rooms/ROOM01/invite");
  ASSERT_EQ(invites.size(), 2u);
  // The bodies are compared as exact text, so the order of the keys counts as well as their
  // values.
  EXPECT_EQ(invites[0].body, R"({"read_only":false,"room_name":"Duo","username":"bo"})");
  EXPECT_EQ(invites[1].body, R"({"read_only":true,"room_name":"Duo","username":"cy"})");
}

// Accepting and declining give their result from the call itself, with no drain. Of invitations 1,
// 2 and 3, the accepted 1 and the declined 3 leave the list, while 2 stays because its acceptance
// was refused with 410.
TEST(Operations, AcceptAndDeclineOnTheUiThread) {
  ServiceFixture f;
  f.service.answer_json("POST", "/api/invitations/1/accept", 200, R"({"room_code":"ROOM01"})");
  f.service.answer_json("POST", "/api/invitations/2/accept", 410, "{}");
  f.service.answer_json("POST", "/api/invitations/3/decline", 500, "{}");
  auto c = signed_in();
  c.invitations = {
      {1, "ROOM01", std::nullopt, "a"}, {2, "ROOM02", std::nullopt, "b"}, {3, "ROOM03", std::nullopt, "c"}};
  EXPECT_EQ(c.accept_invitation(1).value_or(""), "ROOM01");
  EXPECT_FALSE(c.accept_invitation(2));
  EXPECT_FALSE(c.decline_invitation(3));  // refused, and still gone from the list
  ASSERT_EQ(c.invitations.size(), 1u);
  EXPECT_EQ(c.invitations[0].id, 2);
}

TEST(Operations, UsernameAndDeletionConversation) {
  ServiceFixture f;
  f.service.answer_json("POST", "/api/user/username", 200, R"({"username":"ann"})");
  f.service.answer_json("POST", "/api/account/delete/request", 200, R"({"method":"code","email":"ann@example.com"})");
  f.service.answer_json("POST", "/api/account/delete/verify", 400, R"({"error":"invalid_code"})");
  auto c = signed_in();
  c.set_username("ann", Repaint{});
  // The busy flag is raised before the call returns and falls when the answer is drained, so this
  // check does not race with the worker.
  EXPECT_TRUE(c.username_busy);
  DrainResult all;
  ASSERT_TRUE(drain_until(
      c, [&] { return !c.username_busy; }, &all));
  EXPECT_TRUE(all.changed);
  EXPECT_EQ(c.identity()->username, "ann");
  c.request_deletion_code(Repaint{});
  EXPECT_TRUE(c.busy);
  ASSERT_TRUE(drain_until(c, [&] { return !c.busy; }));
  EXPECT_EQ(c.deletion_method, api::DeletionMethod(api::DeletionByCode{"ann@example.com"}));
  EXPECT_TRUE(c.deletion_code_sent_at);
  // The service's invalid_code is turned into a sentence for the user. Being refused ends the busy
  // state but does not mark the deletion as verified.
  c.verify_deletion_code("000000", Repaint{});
  ASSERT_TRUE(drain_until(c, [&] { return !c.busy; }));
  EXPECT_EQ(c.notice, "That code is not right. Check the email and try again.");
  EXPECT_TRUE(c.notice_is_error);
  EXPECT_FALSE(c.deletion_verified);
  EXPECT_TRUE(c.deletion_method);  // the earlier step stays, so the user may retry
}

TEST(Operations, ProfileEditorOpensTheHandedOverAddress) {
  ServiceFixture f;
  f.service.answer_json("POST", "/api/auth/handoff/create", 200,
                        R"({"profile_url":"https://accounts.example/p?once=1"})");
  // Takes the place of the real browser. The address must reach it unchanged, with the query that
  // the service put in it.
  testing::RecordingBrowser browser;
  auto c = signed_in(browser.services());
  c.open_profile_editor(Repaint{});
  ASSERT_TRUE(drain_until(c, [&] { return !c.busy; }));
  EXPECT_EQ(c.notice, "Your profile editor is open in your browser.");
  EXPECT_FALSE(c.notice_is_error);
  EXPECT_EQ(browser.wait_for_url(), "https://accounts.example/p?once=1");
}

TEST(Operations, EmailResetFlow) {
  ServiceFixture f;
  f.service.answer_json("POST", "/api/auth/email/forgot-password", 200, "{}");
  f.service.answer("POST", "/api/auth/email/reset-password/code", tests::support::text_answer(400, "reset_expired"));
  AuthController c;
  c.state = state::Failed{"earlier"};
  // The old failure is cleared at once, but the reset state appears only when the service's answer
  // is drained. The address is trimmed and lower-cased, and the same cleaned form is both kept in
  // the state and sent.
  c.begin_forgot_password("  Ann@Example.COM ", Repaint{});
  EXPECT_TRUE(std::holds_alternative<state::SignedOut>(c.state));
  ASSERT_TRUE(drain_until(c, [&] { return std::holds_alternative<state::PasswordReset>(c.state); }));
  EXPECT_EQ(std::get<state::PasswordReset>(c.state).email, "ann@example.com");
  EXPECT_EQ(client::testing::json_field(f.service.requests_to("POST", "/api/auth/email/forgot-password")[0].body, "email"),
            R"("ann@example.com")");
  c.begin_reset_password("ann@example.com", "123456", "newpass12", "newpass12", Repaint{});
  EXPECT_TRUE(std::get<state::PasswordReset>(c.state).submitting);
  // The predicate may use std::get because a refused code leaves the controller in PasswordReset.
  // Only submitting falls and the error is filled in, so the user can try again from the same
  // form.
  ASSERT_TRUE(drain_until(c, [&] { return !std::get<state::PasswordReset>(c.state).submitting; }));
  EXPECT_EQ(std::get<state::PasswordReset>(c.state).error, "That code has expired. Send yourself a new one.");
  // Cancelling also forgets when the code was sent, so a later reset does not begin with the time
  // of this one.
  c.cancel_password_reset();
  EXPECT_TRUE(std::holds_alternative<state::SignedOut>(c.state));
  EXPECT_FALSE(c.reset_code_sent_at);
}

}  // namespace
}  // namespace client::auth
