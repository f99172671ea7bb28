// The account controller: how drain applies events, the frame's timed rules, and whole sign-in
// flows against the fake service (browser, e-mail, a restart from the file store, sign-out).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "client/src/auth/controller.hpp"
#include "client/src/auth/browser_sign_in.hpp"
#include "client/tests/auth_test_support.hpp"
#include "client/tests/history_test_support.hpp"
#include "client/tests/sent_json.hpp"

namespace client::auth {
namespace {

using testing::drain_until;
using testing::kAccountMe;
using testing::RecordingBrowser;
using testing::ScopedEnv;
using testing::ServiceFixture;
using tests::support::FakeAccountService;

// A controller whose clock the test moves.
struct ClockedController {
  // Shared and declared before `controller`, because members are built in order and the lambda
  // below already reads it.
  std::shared_ptr<Instant> now = std::make_shared<Instant>(Clock::now());
  // Takes the system services and replaces only the clock. The clock function holds its own copy
  // of the pointer, so it sees each later advance.
  AuthController controller{[&] {
    AuthServices s = AuthServices::system();
    s.now = [n = now] { return *n; };
    return s;
  }()};
  // Moves time only; the controller notices at its next tick.
  void advance(std::chrono::seconds d) { *now += d; }
};

// Signed in with a token and an e-mail but no user name, which lets later tests see a refresh fill
// one in.
Identity ann() {
  Identity id;
  id.token = "tok";
  id.email = "ann@example.com";
  return id;
}

template <class Event>
void send(AuthController& c, Event e) {
  // A failed ASSERT returns from this helper only, so the calling test would run on with the
  // failure recorded.
  ASSERT_TRUE(testing::send_event(c, std::move(e)));
}

// The order of choice is user name, display name, then the part of the e-mail before the @. A user
// name is kept as it is, spaces included, while a display name is trimmed and one of blanks counts
// as missing. An address without an @ is used whole, and one with nothing before it gives
// "Anonymous".
TEST(RosterName, FollowsUsernameDisplayNameAndEmail) {
  struct Case {
    std::string username;
    std::optional<std::string> display;
    std::string email, want;
  } cases[] = {
      {" ann ", "Ann", "a@b", " ann "},
      {"", "  Ann Lee ", "a@b", "Ann Lee"},
      {"", "   ", "lee@x.org", "lee"},
      {"", std::nullopt, "no-at-sign", "no-at-sign"},
      {"", std::nullopt, "@example.com", "Anonymous"},
  };
  for (const auto& c : cases) {
    Identity id;
    id.username = c.username;
    id.display_name = c.display;
    id.email = c.email;
    EXPECT_EQ(id.roster_name(), c.want);
  }
}

// Events wait in a queue until drain applies them in order. `changed` tells the frame that the
// sign-in itself changed, which a mere refresh of the identity does not.
TEST(Drain, AppliesEventsInOrderAndReportsChanges) {
  AuthController c;
  send(c, event::SignedIn{ann()});
  // The second field is the token of the session the refresh was made for; drain compares it with
  // the one signed in.
  send(c, event::IdentityRefreshed{ann(), ann().token});
  auto r = c.drain();
  EXPECT_TRUE(r.changed);  // a later event never clears the flag
  ASSERT_NE(c.identity(), nullptr);

  // Refreshed while signed in: replaced, no change.
  Identity renamed = ann();
  renamed.username = "ann";
  send(c, event::IdentityRefreshed{renamed, ann().token});
  EXPECT_FALSE(c.drain().changed);
  EXPECT_EQ(c.identity()->username, "ann");

  // An answer for another session than the one signed in is dropped.
  Identity other = ann();
  other.username = "someone-else";
  // The token differs from "tok", so the new name must not reach the identity.
  send(c, event::IdentityRefreshed{other, "an-ended-session"});
  EXPECT_FALSE(c.drain().changed);
  EXPECT_EQ(c.identity()->username, "ann");

  // Refreshed after signing out (a refresh started before): the session stays ended.
  c.state = state::SignedOut{};
  // The token matches the old session, but there is no session to refresh any more; applying it
  // would sign the user back in.
  send(c, event::IdentityRefreshed{ann(), ann().token});
  EXPECT_FALSE(c.drain().changed);
  EXPECT_EQ(c.identity(), nullptr);
}

// Everything that belongs to one account is filled in by hand first, so that each check below
// shows a real clearing and not a default.
TEST(Drain, SignedOutClearsTheSessionState) {
  AuthController c;
  c.state = state::SignedIn{ann()};
  c.invitations = {{1, "ROOM01", std::nullopt, "bo"}};
  c.recent_rooms_synced = true;
  c.room_library.cards.push_back(api::RoomCard{});
  // The flag is shared with the watch, as a background reader would hold it. Drain must raise it
  // before dropping the watch, or the reader would never learn that it should end.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  c.invitation_watch = InvitationWatch{"tok", stop};
  send(c, event::SignedOut{});
  c.drain();
  EXPECT_TRUE(std::holds_alternative<state::SignedOut>(c.state));
  EXPECT_TRUE(c.invitations.empty());
  // The list is present but empty, which differs from having no list at all.
  ASSERT_TRUE(c.recent_rooms.has_value());
  EXPECT_TRUE(c.recent_rooms->empty());
  EXPECT_FALSE(c.recent_rooms_synced);
  EXPECT_TRUE(c.room_library.cards.empty());
  EXPECT_FALSE(c.invitation_watch.has_value());
  EXPECT_TRUE(stop->load());
}

// An event applies only to the state it was meant for. A late reset failure must not disturb a
// user who has moved on to verifying an address.
TEST(Drain, ResetAndUsernameEventsRespectTheState) {
  AuthController c;
  c.state = state::AwaitingVerification{"a@b", 60};
  send(c, event::ResetFailed{"nope"});
  c.drain();
  ASSERT_TRUE(std::holds_alternative<state::AwaitingVerification>(c.state));
  EXPECT_EQ(std::get<state::AwaitingVerification>(c.state), (state::AwaitingVerification{"a@b", 60}));

  // Here the reset is under way, with its last field, `submitting`, set. The failure stores the
  // sentence and clears that field, so the form can be sent again.
  c.state = state::PasswordReset{"a@b", std::nullopt, 60, true};
  send(c, event::ResetFailed{"That code has expired. Send yourself a new one."});
  c.drain();
  auto* reset = std::get_if<state::PasswordReset>(&c.state);
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->error, "That code has expired. Send yourself a new one.");
  EXPECT_FALSE(reset->submitting);

  // A user name arriving while signed out reports a change and leaves the state alone.
  c.state = state::SignedOut{};
  // The busy flag is cleared even though nobody is signed in; otherwise it would stay set after
  // the answer has come.
  c.username_busy = true;
  send(c, event::UsernameSet{"ann"});
  EXPECT_TRUE(c.drain().changed);
  EXPECT_TRUE(std::holds_alternative<state::SignedOut>(c.state));
  EXPECT_FALSE(c.username_busy);
}

// Of the four events only the refused room access is handed back to the frame. The others are
// absorbed into the controller's own members.
TEST(Drain, HandsFrameEventsOverAndKeepsListsForTheFrame) {
  AuthController c;
  send(c, event::RoomAccessFailed{"no"});
  send(c, event::WorkshopsLoaded{{}});
  send(c, event::RecentRoomsLoaded{{api::RemoteRecentRoom{"ROOM01"}}});
  send(c, event::RecentRoomsUnsupported{});
  auto r = c.drain();
  ASSERT_EQ(r.frame_events.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<event::RoomAccessFailed>(r.frame_events[0]));
  EXPECT_TRUE(c.hosting_workshops.has_value());
  ASSERT_TRUE(c.recent_rooms.has_value());
  // The list loaded just before stays in place when the service turns out not to sync rooms; only
  // the flag below changes.
  EXPECT_EQ(c.recent_rooms->size(), 1u);
  EXPECT_FALSE(c.server_syncs_rooms);
}

// The limit is inclusive: at 299 seconds the sign-in still waits, and at exactly 300 it fails.
TEST(FrameTick, SignInTimesOutAtThreeHundredSeconds) {
  ClockedController cc;
  auto& c = cc.controller;
  // The start time comes from the moved clock, so the test need not wait.
  c.state = state::SigningIn{*cc.now};
  cc.advance(std::chrono::seconds(299));
  c.tick();
  EXPECT_TRUE(std::holds_alternative<state::SigningIn>(c.state));
  cc.advance(std::chrono::seconds(1));
  c.tick();
  ASSERT_TRUE(std::holds_alternative<state::Failed>(c.state));
  EXPECT_EQ(std::get<state::Failed>(c.state), (state::Failed{"That took too long. Try signing in again."}));
}

TEST(FrameTick, ResendCountdown) {
  ClockedController cc;
  auto& c = cc.controller;
  // The countdown starts when drain applies this event, so drain has to run before the clock
  // moves.
  send(c, event::VerificationRequired{"a@b"});
  c.drain();
  struct Step {
    int advance;
    std::uint64_t want;
  } steps[] = {{0, 60}, {45, 15}, {15, 0}, {100, 0}};
  // The advances add up: 0 leaves 60, 45 leaves 15, 60 leaves 0, and 160 still gives 0. The count
  // is unsigned, so going below zero would wrap to a huge number.
  for (const auto& s : steps) {
    cc.advance(std::chrono::seconds(s.advance));
    c.tick();
    EXPECT_EQ(std::get<state::AwaitingVerification>(c.state).resend_after_secs, s.want);
  }
}

// --- flows against the fake service ----------------------------------------------------------

TEST(BrowserSignIn, ThroughTheLoopbackCallback) {
  ServiceFixture f;
  // The exchange answer already carries the token, e-mail and user name, so this flow needs no
  // account answer to be signed in.
  f.service.answer_json("POST", "/api/auth/desktop/exchange", 200,
                        R"({"token":"sess-1","email":"ann@example.com","username":"ann"})");
  RecordingBrowser browser;
  AuthController c(browser.services());
  c.begin_sign_in("google", Repaint{});
  ASSERT_TRUE(std::holds_alternative<state::SigningIn>(c.state));
  // The provider name below stays "google", which shows that the second call was turned away and
  // did not restart the flow.
  c.begin_sign_in("apple", Repaint{});  // refused while the first waits
  EXPECT_EQ(c.last_provider, "google");

  auto url = browser.wait_for_url();
  ASSERT_TRUE(url);
  // rfind with position 0 is a test for the beginning of the text; the port after it differs from
  // run to run.
  ASSERT_EQ(url->rfind(f.service.base_url() + "/api/auth/desktop/start?provider=google&port=", 0), 0u);
  auto port = FakeAccountService::query_value(*url, "port");
  auto st = FakeAccountService::query_value(*url, "state");
  auto challenge = FakeAccountService::query_value(*url, "challenge");
  ASSERT_TRUE(port && st && challenge);
  // The test plays the browser: it visits the loopback listener on the port that the start address
  // names.
  const auto p = static_cast<std::uint16_t>(std::stoi(*port));
  // A wrong state first: refused, and the listener keeps waiting.
  auto wrong = FakeAccountService::visit_callback(p, "/callback?code=one-time&state=wrong");
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 400);
  EXPECT_EQ(wrong->body, "state mismatch");
  // Same code as before, but now with the state from the start address, which ties the callback to
  // this sign-in.
  auto page = FakeAccountService::visit_callback(p, "/callback?code=one-time&state=" + *st);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);

  ASSERT_TRUE(drain_until(c, [&] { return c.signed_in(); }));
  EXPECT_EQ(c.identity()->token, "sess-1");
  auto exchanges = f.service.requests_to("POST", "/api/auth/desktop/exchange");
  // Two callbacks but one exchange: the one with the wrong state never reached the service.
  ASSERT_EQ(exchanges.size(), 1u);
  const std::string& body = exchanges[0].body;
  // json_field gives the raw JSON, so the expected text keeps its quotes.
  EXPECT_EQ(client::testing::json_field(body, "code"), R"("one-time")");
  // The verifier sent is the one whose S256 challenge went to the browser.
  EXPECT_EQ(challenge_for(client::testing::json_text(body, "verifier")), *challenge);
  // There is no session yet, so no token can be sent.
  EXPECT_FALSE(exchanges[0].header("Authorization").has_value());
}

TEST(BrowserSignIn, AnHttpStartPageIsNotOpenedByTheSystemBrowser) {
  // The real opener hands only https addresses to xdg-open.
  auto r = AuthServices::system().open_browser("http://127.0.0.1:9/api/auth/desktop/start");
  ASSERT_FALSE(r);
  ServiceFixture f;
  // Unlike the test above, no recording browser is passed in, so the opener's refusal has to
  // travel through the controller to the state.
  AuthController c;  // the system's browser opener
  c.begin_sign_in("google", Repaint{});
  ASSERT_TRUE(drain_until(c, [&] { return std::holds_alternative<state::Failed>(c.state); }));
  // Only the beginning is compared; what follows is the opener's own reason.
  EXPECT_EQ(std::get<state::Failed>(c.state).sentence.rfind("Could not open your browser: ", 0), 0u);
}

// Signing in takes two requests: the login gives a session id, and the account read made with it
// gives the names. The id becomes the identity's token.
TEST(EmailSignIn, SignsInThroughTheSessionAndAccountRead) {
  ServiceFixture f;
  f.service.answer_json("POST", "/api/auth/email/login", 200, R"({"session_id":"sess-2"})");
  f.service.answer_json("GET", "/api/user/me", 200, kAccountMe);
  AuthController c;
  c.begin_email_sign_in("ann@example.com", "hunter22", Repaint{});
  ASSERT_TRUE(drain_until(c, [&] { return c.signed_in(); }));
  EXPECT_EQ(c.identity()->token, "sess-2");
  EXPECT_EQ(c.identity()->display_name, "Ann");
  auto login = f.service.requests_to("POST", "/api/auth/email/login");
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(client::testing::json_compact(login[0].body), R"({"email":"ann@example.com","password":"hunter22"})");
  auto me = f.service.requests_to("GET", "/api/user/me");
  ASSERT_EQ(me.size(), 1u);
  // The session id from the login answer must come back as the bearer token here.
  EXPECT_EQ(me[0].header("Authorization"), "Bearer sess-2");
}

TEST(EmailSignIn, ASessionTheServiceDisownsIsASentenceNotACode) {
  ServiceFixture f;
  f.service.answer_json("POST", "/api/auth/email/login", 200, R"({"session_id":"sess-2"})");
  // The status is 200, so the refusal shows only in the body; a check of the status alone would
  // take this session as good.
  f.service.answer_json("GET", "/api/user/me", 200, R"({"authenticated":false})");
  AuthController c;
  c.begin_email_sign_in("ann@example.com", "pw", Repaint{});
  ASSERT_TRUE(drain_until(c, [&] { return std::holds_alternative<state::Failed>(c.state); }));
  EXPECT_EQ(std::get<state::Failed>(c.state).sentence,
            "The service did not accept the new session. Try signing in again.");
}

// Two controllers play two runs of the program with only the credential file between them. The
// first lives in its own block and is gone before the second starts.
TEST(Session, RestartRestoresFromTheFileStoreAndSignOutClearsIt) {
  ServiceFixture f;
  history::testing::TempDir dir;
  ScopedEnv env{
      {"ZORV_CREDENTIAL_STORE", "file"}, {"ZORV_CREDENTIAL_DIR", dir.path().string()}, {"ZORV_PROFILE", std::nullopt}};
  f.service.answer_json("POST", "/api/auth/email/login", 200, R"({"session_id":"sess-3"})");
  f.service.answer_json("GET", "/api/user/me", 200, kAccountMe);
  // A restored session also asks for invitations and opens their stream, so both paths need an
  // answer.
  f.service.answer_json("GET", "/api/invitations", 200, R"({"invitations":[]})");
  f.service.answer_json("GET", "/api/invitations/stream", 404, "{}");

  {
    // First run: sign in; the frame stores the session when drain reports the change.
    auto store = credentials::default_store();
    ASSERT_EQ(store->backend_name(), "file");
    AuthController c;
    c.begin_email_sign_in("ann@example.com", "pw", Repaint{});
    // drain_until may drain many times, so the results are gathered here; the change can be
    // reported in a pass before the last.
    DrainResult all;
    ASSERT_TRUE(drain_until(
        c, [&] { return c.signed_in(); }, &all));
    ASSERT_TRUE(all.changed);
    // The controller does not write the store after signing in. Its caller does, and the test
    // takes that part.
    ASSERT_TRUE(store->store({c.identity()->token, c.identity()->email}));
  }
  const auto file = dir / "session.json";
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits. The file holds a session token, so only its owner may read
  // or write it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Second run: signed in at once from the file, then confirmed by the service.
  auto store = credentials::default_store();
  AuthController c;
  c.restore_session(store, Repaint{});
  // Checked before any drain: the stored token alone signs the user in, without waiting for the
  // network.
  ASSERT_TRUE(c.signed_in());
  EXPECT_EQ(c.identity()->token, "sess-3");
  // The file holds no names, only token and e-mail, so "ann" is the part of the address before the
  // @.
  EXPECT_EQ(c.identity()->roster_name(), "ann");
  ASSERT_TRUE(drain_until(c, [&] { return c.identity() && c.identity()->display_name == "Ann"; }));
  // Waiting for both requests makes sure that the invitation work has begun before the sign-out
  // below has to end it.
  ASSERT_TRUE(f.service.wait_for("GET", "/api/invitations", 1));
  ASSERT_TRUE(f.service.wait_for("GET", "/api/invitations/stream", 1));

  // The store is cleared within the call, so the file is gone before drain runs; the lists are
  // checked after it.
  ASSERT_TRUE(c.sign_out(*store, Repaint{}));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(store->load());
  c.drain();
  EXPECT_TRUE(std::holds_alternative<state::SignedOut>(c.state));
  ASSERT_TRUE(c.recent_rooms.has_value());
  EXPECT_TRUE(c.recent_rooms->empty());
}

// A store that cannot forget the session.
struct StuckStore final : credentials::CredentialStore {
  // Always offers a session, so signing out cannot appear to have worked by finding nothing
  // stored.
  std::optional<credentials::StoredCredential> load() const override { return credentials::StoredCredential{"t", "e"}; }
  Result<void> store(const credentials::StoredCredential&) override { return base::ok(); }
  Result<void> clear() override { return base::err("no keyring entry"); }
  bool supports_biometrics() const override { return false; }
  std::string_view backend_name() const override { return "stuck"; }
};

// A store that refuses must not keep the user signed in. The state changes at once, while the
// error result and the notice tell that the saved session is still there.
TEST(Session, SignOutThatCannotClearTheStoreSaysSo) {
  AuthController c;
  c.state = state::SignedIn{ann()};
  StuckStore store;
  auto r = c.sign_out(store, Repaint{});
  ASSERT_FALSE(r);
  EXPECT_TRUE(std::holds_alternative<state::SignedOut>(c.state));
  EXPECT_TRUE(c.notice_is_error);
  EXPECT_NE(c.notice->find("could not be removed"), std::string::npos);
}

// The two answers for the same path are given out in order, one for each refresh. Only a readable
// reply saying `authenticated` is false ends the session.
TEST(Session, RefreshSignsOutOnlyWhenTheServiceSaysSo) {
  ServiceFixture f;
  AuthController c;
  // A 401 whose body is not JSON leaves the session alone.
  f.service.answer("GET", "/api/user/me", tests::support::text_answer(401, "nope"));
  f.service.answer_json("GET", "/api/user/me", 200, R"({"authenticated":false})");
  c.state = state::SignedIn{ann()};
  c.refresh(Repaint{});
  // The first request must arrive before the second refresh starts, so that each gets the answer
  // meant for it.
  ASSERT_TRUE(f.service.wait_for("GET", "/api/user/me", 1));
  c.refresh(Repaint{});
  ASSERT_TRUE(drain_until(c, [&] { return !c.signed_in(); }));
  EXPECT_EQ(f.service.requests_to("GET", "/api/user/me").size(), 2u);
}

// A refused workshops request sends nothing (the share window keeps what it had); the next list
// is the one that arrives.
TEST(HostedWorkshops, ARefusalIsSilentAndTheNextListArrives) {
  ServiceFixture f;
  AuthController c;
  const char* path = "/api/workshops/hosting-active";
  f.service.answer_json("GET", path, 500, R"({"error":"down"})");
  // The list is used only by the second request, as answers for one path are taken in the order
  // they were added.
  f.service.answer_json("GET", path, 200, R"({"workshops":[{"id":"w1","title":"Strings","status":"current",
      "participants":[],"waitlisted":[]}]})");
  c.state = state::SignedIn{ann()};
  c.refresh_hosting_workshops(Repaint{});
  ASSERT_TRUE(f.service.wait_for("GET", path, 1));
  c.refresh_hosting_workshops(Repaint{});
  // Waits on the count of lists that arrived; the refused request does not add to it, so it ends
  // at 1.
  ASSERT_TRUE(drain_until(c, [&] { return c.workshops_answers >= 1; }));
  ASSERT_TRUE(c.hosting_workshops.has_value());
  ASSERT_EQ(c.hosting_workshops->size(), 1u);
  EXPECT_EQ((*c.hosting_workshops)[0].title, "Strings");
  EXPECT_EQ(c.workshops_answers, 1u);
}

TEST(Session, DevPersonaOnlyWhileTestServersAreInUse) {
  ServiceFixture f;
  f.service.answer_json("GET", "/api/auth/dev", 200, R"({"token":"dev-tok","email":"dev@x"})");
  // The blanks around the name and the & inside it are there to test trimming and encoding.
  ScopedEnv env{{"ZORV_DEV_PERSONA", " teacher & co "}};
  // Without the test switch the persona is ignored and the stored session is restored.
  std::unique_ptr<credentials::CredentialStore> store = std::make_unique<credentials::MemoryStore>();
  ASSERT_TRUE(store->store({"kept", "ann@example.com"}));
  AuthController c;
  c.restore_session(store, Repaint{}, /*dev_persona_allowed=*/false);
  ASSERT_TRUE(c.signed_in());
  // Signed in from the store, with the persona set in the environment but not allowed.
  EXPECT_EQ(c.identity()->token, "kept");
  EXPECT_EQ(store->load()->token, "kept");

  // With it, the persona signs in (percent-encoded), and the store becomes an empty memory store
  // so that nothing of the developer session reaches the keychain or a file.
  std::unique_ptr<credentials::CredentialStore> kept = std::make_unique<credentials::MemoryStore>();
  // Something has to be in the store beforehand, or finding it empty afterwards would prove
  // nothing.
  ASSERT_TRUE(kept->store({"kept", "e"}));
  AuthController dev;
  ::testing::internal::CaptureStderr();
  dev.restore_session(kept, Repaint{}, /*dev_persona_allowed=*/true);
  std::string said = ::testing::internal::GetCapturedStderr();
  // The line names the persona as it is asked for: trimmed.
  EXPECT_EQ(said, "[auth] ZORV_DEV_PERSONA=teacher & co — signing in as a seeded dev account\n");
  // restore_session takes the pointer by reference and may put another store behind it, so `kept`
  // is asked again here.
  EXPECT_EQ(kept->backend_name(), "memory");
  EXPECT_FALSE(kept->load());
  ASSERT_TRUE(drain_until(dev, [&] { return dev.signed_in(); }));
  EXPECT_EQ(dev.identity()->token, "dev-tok");
  auto reqs = f.service.requests_to("GET", "/api/auth/dev");
  ASSERT_EQ(reqs.size(), 1u);
  // The space becomes %20 and the & becomes %26; left bare, the & would end the persona and begin
  // another query field.
  EXPECT_EQ(reqs[0].target, "/api/auth/dev?persona=teacher%20%26%20co");
}

}  // namespace
}  // namespace client::auth
