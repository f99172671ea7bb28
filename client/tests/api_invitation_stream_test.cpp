// The invitation stream: reading server-sent events, the back-off between connections (with the
// sleeps recorded instead of slept), and whole connections against the fake service.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "client/src/api/rooms.hpp"
#include "client/src/auth/invitation_watch.hpp"
#include "client/tests/auth_test_support.hpp"

namespace client::api {
namespace {

using auth::testing::drain_until;
using auth::testing::ServiceFixture;
using tests::support::json_answer;
using tests::support::stream_answer;

// Feeds the pieces one after the other and collects the events' JSON texts.
std::vector<std::string> events_of(const std::vector<std::string>& pieces) {
  std::vector<std::string> out;
  SseReader reader([&](const nlohmann::json& v) {
    out.push_back(compact(v));
    return true;
  });
  for (const auto& p : pieces) {
    bool keep_going = true;
    EXPECT_TRUE(reader.feed(p, keep_going));
  }
  return out;
}

TEST(SseReader, EventsFromDataLines) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<std::string> events;
  } cases[] = {
      {{"data: {\"invitations\":[]}\n\n"}, {R"({"invitations":[]})"}},
      // One object over two data lines, cut inside the JSON text, joined with nothing between.
      {{"data: {\"invitat\n", "data:ions\":[]}\n", "\n"}, {R"({"invitations":[]})"}},
      // CR LF endings and pieces cut anywhere.
      {{"data: {\"a\"", ":1}\r", "\n\r\n"}, {R"({"a":1})"}},
      // Comments, event names, ids and retry hints do nothing; "DATA:" and "data :" are not data.
      {{": keep-alive\nevent: x\nid: 3\nretry: 10\nDATA: {\"b\":1}\ndata : {\"c\":1}\n\n"}, {}},
      // "data:" alone adds nothing; a blank line with nothing collected sends nothing.
      {{"data:\n\n\n"}, {}},
      // Text that is not JSON is skipped and reading goes on.
      {{"data: {oops\n\ndata: 1\n\n"}, {"1"}},
      // A partial event at the end of the body is never sent.
      {{"data: {\"d\":1}\n"}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(events_of(c.pieces), c.events) << c.pieces[0];
}

TEST(SseReader, ALineThatIsNotUtf8EndsTheConnection) {
  SseReader reader([](const nlohmann::json&) { return true; });
  bool keep_going = true;
  auto r = reader.feed("data: \xff\xfe\n", keep_going);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "stream did not contain valid UTF-8");
}

TEST(Backoff, BoundsOfEachAttempt) {
  std::mt19937_64 rng(7);
  EXPECT_EQ(next_backoff(0, rng), std::chrono::milliseconds(500));
  const std::pair<std::uint32_t, int> ceilings[] = {{1, 1000}, {2, 2000}, {3, 4000},         {4, 5000},
                                                    {6, 5000}, {7, 5000}, {0xFFFFFFFF, 5000}};
  for (auto [attempt, ceiling] : ceilings) {
    int lo = 1 << 30, hi = 0;
    for (int i = 0; i < 2000; ++i) {
      int d = static_cast<int>(next_backoff(attempt, rng).count());
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
    EXPECT_GE(lo, 500) << attempt;
    EXPECT_LE(hi, ceiling) << attempt;
    // Spread over the whole range, not stuck at one end.
    EXPECT_LT(lo, 500 + (ceiling - 500) / 10) << attempt;
    EXPECT_GT(hi, ceiling - (ceiling - 500) / 10) << attempt;
  }
}

TEST(InvitationWatchLoop, BacksOffAfterFailuresAndResetsAfterACleanEnd) {
  using K = StreamEnd::Kind;
  std::vector<StreamEnd> script = {{K::Failed, "refused"}, {K::Failed, "refused"}, {K::Failed, "refused"},
                                   {K::Failed, "refused"}, {K::Failed, "refused"}, {K::Closed, ""},
                                   {K::Closed, ""},        {K::Unauthorized, ""}};
  std::size_t next = 0;
  std::vector<std::chrono::milliseconds> slept;
  std::atomic<bool> stop{false};
  std::mt19937_64 rng(1);
  auto exit = auth::run_invitation_watch(
      stop, [&] { return script.at(next++); }, [&](std::chrono::milliseconds d) { slept.push_back(d); }, rng);
  EXPECT_EQ(exit, auth::WatchExit::Unauthorized);
  EXPECT_EQ(next, script.size());
  ASSERT_EQ(slept.size(), 7u);
  const int ceilings[] = {1000, 2000, 4000, 5000, 5000};
  for (int i = 0; i < 5; ++i) {
    EXPECT_GE(slept[i].count(), 500);
    EXPECT_LE(slept[i].count(), ceilings[i]);
  }
  // A server that closes after every event is reopened after exactly 500 ms.
  EXPECT_EQ(slept[5], std::chrono::milliseconds(500));
  EXPECT_EQ(slept[6], std::chrono::milliseconds(500));
}

TEST(InvitationWatchLoop, StopsAtTheEndOfASleepWithoutConnectingAgain) {
  std::atomic<bool> stop{false};
  std::mt19937_64 rng(1);
  int connections = 0;
  auto exit = auth::run_invitation_watch(
      stop,
      [&] {
        ++connections;
        return StreamEnd{StreamEnd::Kind::Failed, "x"};
      },
      [&](std::chrono::milliseconds) { stop = true; }, rng);
  EXPECT_EQ(exit, auth::WatchExit::Stopped);
  EXPECT_EQ(connections, 1);
  EXPECT_EQ(auth::run_invitation_watch(
                stop, [&] { return StreamEnd{}; }, [](auto) {}, rng),
            auth::WatchExit::Stopped);
  EXPECT_EQ(connections, 1);
}

TEST(InvitationStream, OneConnectionAgainstTheService) {
  ServiceFixture f;
  f.service.answer("GET", "/api/invitations/stream",
                   stream_answer({": hello\n", "data: {\"invitations\":[{\"id\":1,\"room_code\":\"ROOM01\"}]}\n\n",
                                  "data: {\"invit", "ations\":[]}\r\n\r\n", "data: {\"partial\":1}\n"}));
  std::vector<std::vector<PendingInvitation>> lists;
  std::atomic<bool> stop{false};
  auto end = stream_invitations(stream_client(), "tok", stop, [&](auto l) { lists.push_back(std::move(l)); });
  EXPECT_EQ(end, (StreamEnd{StreamEnd::Kind::Closed, ""}));
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0], (std::vector<PendingInvitation>{{1, "ROOM01", std::nullopt, "Someone"}}));
  EXPECT_TRUE(lists[1].empty());
  auto reqs = f.service.requests_to("GET", "/api/invitations/stream");
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].header("Authorization"), "Bearer tok");

  struct Case {
    int status;
    StreamEnd want;
  } cases[] = {
      {401, {StreamEnd::Kind::Unauthorized, ""}},
      {404, {StreamEnd::Kind::NotOffered, ""}},
      {502, {StreamEnd::Kind::Failed, "stream: HTTP 502 Bad Gateway"}},
  };
  for (const auto& c : cases) {
    f.service.replace("GET", "/api/invitations/stream", json_answer(c.status, "{}"));
    EXPECT_EQ(stream_invitations(stream_client(), "tok", stop, [](auto) {}), c.want);
  }
}

TEST(InvitationStream, ControllerWatchDeliversAndEndsForGoodOn404) {
  ServiceFixture f;
  f.service.answer(
      "GET", "/api/invitations/stream",
      stream_answer({"data: {\"invitations\":[{\"id\":5,\"room_code\":\"ROOM05\",\"from\":\"bo\"}]}\n\n"}));
  f.service.answer_json("GET", "/api/invitations/stream", 404, "{}");
  auth::AuthServices s = auth::AuthServices::system();
  s.sleep = [](std::chrono::milliseconds, const std::atomic<bool>&) {};  // no waiting in tests
  auth::AuthController c(s);
  auth::Identity id;
  id.token = "tok";
  c.state = auth::state::SignedIn{id};
  c.start_invitation_watch(auth::Repaint{});
  ASSERT_TRUE(c.invitation_watch);
  c.start_invitation_watch(auth::Repaint{});  // same token: nothing new
  ASSERT_TRUE(drain_until(c, [&] { return !c.invitation_stream_supported; }));
  EXPECT_EQ(c.invitations, (std::vector<PendingInvitation>{{5, "ROOM05", std::nullopt, "bo"}}));
  EXPECT_FALSE(c.invitation_watch);
  EXPECT_EQ(f.service.requests_to("GET", "/api/invitations/stream").size(), 2u);
  c.start_invitation_watch(auth::Repaint{});
  EXPECT_FALSE(c.invitation_watch);
}

TEST(InvitationStream, UnauthorisedSignsTheUserOutOnce) {
  ServiceFixture f;
  f.service.answer_json("GET", "/api/invitations/stream", 401, "{}");
  auth::AuthController c;
  auth::Identity id;
  id.token = "tok";
  c.state = auth::state::SignedIn{id};
  c.start_invitation_watch(auth::Repaint{});
  ASSERT_TRUE(drain_until(c, [&] { return !c.signed_in(); }));
  EXPECT_FALSE(c.invitation_watch);
  EXPECT_EQ(f.service.requests_to("GET", "/api/invitations/stream").size(), 1u);
}

}  // namespace
}  // namespace client::api
