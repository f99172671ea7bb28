// The network thread against the room server on loopback.
#include "client/src/sync/net_thread.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "shared/src/room_messages/frame_limit.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/room_server.hpp"
#include "tests/support/silent_server.hpp"

namespace rm = shared::room_messages;
using client::sync::spawn_network_thread;
using tests::support::RoomServer;
using namespace std::chrono_literals;

namespace {

using test_support::eventually;

template <class T>
std::vector<T> of_kind(const std::vector<rm::MessagePayload>& all) {
  std::vector<T> out;
  for (const auto& m : all)
    if (auto* v = std::get_if<T>(&m)) out.push_back(*v);
  return out;
}

}  // namespace

TEST(NetThread, QueuedMessagesFollowTheFirstMessageInOrder) {
  // Nothing listens yet: queue while unreachable, then start the server on that port.
  uint16_t port;
  {
    RoomServer probe;
    port = probe.port();
  }
  auto net = spawn_network_thread("ws://127.0.0.1:" + std::to_string(port) + "/",
                                  rm::JoinRoom{"ROOM01", "tok", "0.1.87"}, nullptr);
  for (uint8_t i = 0; i < 3; ++i) net.tx.send(rm::SyncUpdate{"ROOM01", {i}});
  std::this_thread::sleep_for(100ms);
  RoomServer server(port);
  ASSERT_TRUE(eventually([&] { return server.received().size() >= 4; }));
  const auto got = server.received();
  EXPECT_EQ(got[0], rm::MessagePayload(rm::JoinRoom{"ROOM01", "tok", "0.1.87"})) << "a token may go to loopback";
  for (uint8_t i = 0; i < 3; ++i) EXPECT_EQ(got[1 + i], rm::MessagePayload(rm::SyncUpdate{"ROOM01", {i}}));
  EXPECT_EQ(server.targets().at(0), "dm=1") << "a joining client asks for deferred markups";
  EXPECT_TRUE(net.handle.connected->load());
  EXPECT_EQ(net.handle.connects->load(), 1u);
  // The room answers the join; what it sends arrives decoded.
  ASSERT_TRUE(eventually([&] {
    auto m = net.rx.try_recv();
    return m && std::holds_alternative<rm::RoomState>(m->message);
  }));
}

TEST(NetThread, ReconnectsResendingTheFirstMessageAndKeepsWhatFailed) {
  RoomServer server;
  auto net =
      spawn_network_thread(server.url(), rm::InitRoom{"HOST01", {1, 2}, {0, 0}, std::nullopt, "0.1.87"}, nullptr);
  ASSERT_TRUE(eventually([&] { return net.handle.connects->load() == 1; }));
  // The server records a message when its session reads it: dropping before that would lose the
  // first copy from the record, not from the wire.
  ASSERT_TRUE(eventually([&] { return of_kind<rm::InitRoom>(server.received()).size() == 1; }));
  server.drop_connections();
  ASSERT_TRUE(eventually([&] { return !net.handle.connected->load(); }));
  net.tx.send(rm::SyncUpdate{"HOST01", {9}});  // made while the connection is down
  ASSERT_TRUE(eventually([&] { return net.handle.connects->load() == 2; }));
  ASSERT_TRUE(eventually([&] { return of_kind<rm::SyncUpdate>(server.received()).size() == 1; }));
  // Both messages of the second connection are awaited: the server records messages as its
  // sessions read them, not in one step with the connection count.
  ASSERT_TRUE(eventually([&] { return of_kind<rm::InitRoom>(server.received()).size() == 2; }));
  const auto inits = of_kind<rm::InitRoom>(server.received());
  EXPECT_EQ(inits[1].pdf_bytes, (rm::Bytes{1, 2})) << "the whole first message goes again";
  EXPECT_EQ(server.targets().at(1), "") << "a host does not ask for deferred markups";
}

TEST(NetThread, EachConnectionThatComesUpResetsTheWait) {
  RoomServer server;
  server.refuse_next(3);
  auto net = spawn_network_thread(server.url(), rm::JoinRoom{"ROOM02", std::nullopt, std::nullopt}, nullptr);
  // Three refused connections and a fourth that stays: with waits of 0.5 s each (not 0.5, 1, 2)
  // this takes about 1.5 s; the test only checks that every attempt counted as a connection.
  ASSERT_TRUE(eventually([&] { return net.handle.connects->load() == 4 && net.handle.connected->load(); }));
  // The last connection is up before the server has read its first message: wait for that too.
  ASSERT_TRUE(eventually([&] { return of_kind<rm::JoinRoom>(server.received()).size() >= 4; }));
  EXPECT_EQ(of_kind<rm::JoinRoom>(server.received()).size(), 4u);
  EXPECT_EQ(net.handle.connects->load(), 4u) << "the fourth connection stayed";
}

// Messages queued just before the UI lets go of the connection still reach the room: the thread
// is given its moment to send them before it is joined.
TEST(NetThread, MessagesQueuedBeforeTheThreadGoesAreSent) {
  RoomServer server;
  {
    auto net = spawn_network_thread(server.url(), rm::JoinRoom{"ROOM05", std::nullopt, std::nullopt}, nullptr);
    ASSERT_TRUE(eventually([&] { return net.handle.connected->load(); }));
    net.tx.send(rm::SyncUpdate{"ROOM05", {7}});
  }
  ASSERT_TRUE(eventually([&] { return server.received().size() >= 2; }));
  EXPECT_EQ(server.received()[1], rm::MessagePayload(rm::SyncUpdate{"ROOM05", {7}}));
}

// A peer that takes the connection and never answers the handshake does not keep the thread: when
// its owner goes the attempt is cut short, the thread joined and the connection closed.
TEST(NetThread, AThreadStuckInAHandshakeIsCutShortWhenItsOwnerGoes) {
  tests::support::SilentServer silent;
  ASSERT_FALSE(silent.url().empty());
  {
    auto net = spawn_network_thread(silent.url(), rm::JoinRoom{"ROOM06", std::nullopt, std::nullopt}, nullptr);
    // The handshake request arrives and is never answered.
    ASSERT_TRUE(silent.take_handshake());
  }
  // The owner has gone: the client's end is closed, so the peer reads the end of the stream.
  EXPECT_TRUE(eventually([&] { return silent.closed_by_client(); }, 10s)) << "the connection was closed";
}

// A thread let go is waited for by nobody: it sends what was queued, closes and ends by itself;
// the program's end then finds nothing left to wait for.
TEST(NetThread, AThreadLetGoSendsWhatWasQueuedAndClosesByItself) {
  RoomServer server;
  auto net = spawn_network_thread(server.url(), rm::JoinRoom{"ROOM07", std::nullopt, std::nullopt}, nullptr);
  ASSERT_TRUE(eventually([&] { return net.handle.connected->load(); }));
  const auto connected = net.handle.connected;
  net.tx.send(rm::SyncUpdate{"ROOM07", {9}});
  client::sync::let_go(std::move(net));
  ASSERT_TRUE(eventually([&] { return server.received().size() >= 2 && server.open_connections() == 0; }));
  EXPECT_EQ(server.received()[1], rm::MessagePayload(rm::SyncUpdate{"ROOM07", {9}}));
  // The server sees the close before the thread has said so: the flag falls once the thread is done.
  EXPECT_TRUE(eventually([&] { return !connected->load(); })) << "the thread still says it is connected";
  client::sync::end_let_go_threads();
  EXPECT_EQ(server.received().size(), 2u) << "no further connection was made";
}

// A thread let go that is still in a handshake when the program ends is cut short with it.
TEST(NetThread, AThreadLetGoStillInAHandshakeEndsWithTheProgram) {
  tests::support::SilentServer silent;
  ASSERT_FALSE(silent.url().empty());
  client::sync::let_go(spawn_network_thread(silent.url(), rm::JoinRoom{"ROOM08", std::nullopt, std::nullopt}, nullptr));
  ASSERT_TRUE(silent.take_handshake());
  EXPECT_FALSE(silent.closed_by_client()) << "cut short as it was let go";
  client::sync::end_let_go_threads();
  EXPECT_TRUE(silent.closed_by_client()) << "still open after the program's end";
}

TEST(NetThread, ACrashReportMakesOneAttempt) {
  uint16_t port;
  {
    RoomServer probe;
    port = probe.port();
  }
  auto net = spawn_network_thread("ws://127.0.0.1:" + std::to_string(port) + "/", rm::CrashReport{"ann", "macos", "bt"},
                                  nullptr);
  // The thread ends after its one failed attempt, dropping its sending end.
  ASSERT_TRUE(eventually([&] { return net.rx.try_recv().is_disconnected(); }));
  EXPECT_EQ(net.handle.connects->load(), 0u);
}

TEST(NetThread, GarbageFramesAreSkippedAndLaterOnesDelivered) {
  RoomServer server;
  auto net =
      spawn_network_thread(server.url(), rm::InitRoom{"HOST02", {}, {0, 0}, std::nullopt, std::nullopt}, nullptr);
  ASSERT_TRUE(eventually([&] { return net.handle.connected->load() && server.open_connections() == 1; }));
  server.inject_raw("HOST02", {0xff, 0xff, 0xff, 0xff, 1, 2});
  server.inject_raw("HOST02", {3, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0});  // a length past the end
  server.inject("HOST02", rm::ReadOnly{true});
  std::vector<rm::MessagePayload> seen;
  ASSERT_TRUE(eventually([&] {
    while (auto m = net.rx.try_recv()) seen.push_back(m->message);
    return of_kind<rm::ReadOnly>(seen).size() == 1;
  }));
  EXPECT_EQ(seen.size(), 2u) << "the host status, then the read-only flag; nothing of the garbage";
  EXPECT_EQ(net.handle.connects->load(), 1u) << "the connection stayed up";
}

// A host's audition state is read where it arrives, on the network thread, under the message's
// sender; a state that does not read, or asks too much of a player, arrives as it came, unread.
TEST(NetThread, AnAuditionStateArrivesReadAndBoundedUnderItsMessagesSender) {
  RoomServer server;
  auto net =
      spawn_network_thread(server.url(), rm::InitRoom{"HOST04", {}, {0, 0}, std::nullopt, std::nullopt}, nullptr);
  ASSERT_TRUE(eventually([&] { return net.handle.connected->load() && server.open_connections() == 1; }));
  shared::audition_room::RoomAuditionState state;
  state.sender = "Someone Else";
  state.running = true;
  state.bpm = 96;
  state.notes.resize(3);
  for (auto& n : state.notes) n.dur_den = n.onset_den = 4;
  auto too_fast = state;
  too_fast.bpm = 400;
  server.inject("HOST04", rm::AuditionState{"HOST04", "Host", state.to_json()});
  server.inject("HOST04", rm::AuditionState{"HOST04", "Host", too_fast.to_json()});
  server.inject("HOST04", rm::AuditionState{"HOST04", "Host", "{\"running\":tru"});
  std::vector<client::sync::Arrival> seen;
  ASSERT_TRUE(eventually([&] {
    while (auto m = net.rx.try_recv())
      if (std::holds_alternative<rm::AuditionState>(m->message)) seen.push_back(std::move(*m));
    return seen.size() == 3;
  }));
  ASSERT_TRUE(seen[0].audition);
  EXPECT_EQ(seen[0].audition->sender, "Host") << "the message's sender, not the name inside the state";
  EXPECT_EQ(seen[0].audition->bpm, 96);
  EXPECT_EQ(seen[0].audition->notes.size(), 3u);
  EXPECT_FALSE(seen[1].audition) << "a tempo past 360 is out of bounds";
  EXPECT_FALSE(seen[2].audition) << "a text that does not read";
  EXPECT_EQ(std::get<rm::AuditionState>(seen[2].message).state_json, "{\"running\":tru");
}

// A message larger than a room's messages may be is refused as its header arrives, with a line
// in the log saying so; the exchange ends and the host connects again.
TEST(NetThread, AMessageLargerThanARoomsMessagesIsRefusedAndSaidSo) {
  RoomServer server;
  auto net =
      spawn_network_thread(server.url(), rm::InitRoom{"HOST03", {}, {0, 0}, std::nullopt, std::nullopt}, nullptr);
  ASSERT_TRUE(eventually([&] { return net.handle.connected->load() && server.open_connections() == 1; }));
  ::testing::internal::CaptureStderr();
  {
    std::vector<uint8_t> huge(rm::kMaxMessageBytes + 1, 0);
    huge[0] = 3;  // a SyncUpdate by its index
    server.inject_raw("HOST03", huge);
  }
  // A quarter gigabyte is built, copied and sent: under ThreadSanitizer on a busy machine of two
  // processors that takes longer than the usual wait.
  const bool reconnected = eventually([&] { return net.handle.connects->load() == 2; }, std::chrono::seconds(120));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(reconnected);
  EXPECT_NE(said.find("[room] refused a message from the server larger than 268435456 bytes, the most a room's "
                      "message holds; the connection is closed\n"),
            std::string::npos)
      << said;
}

TEST(NetThread, SessionTokensStayOffPlainConnectionsToOtherHosts) {
  using client::sync::may_carry_token;
  EXPECT_TRUE(may_carry_token("wss://collab.example/ws/"));
  EXPECT_TRUE(may_carry_token("ws://127.0.0.1:9/"));
  EXPECT_TRUE(may_carry_token("ws://127.8.0.1/"));
  EXPECT_TRUE(may_carry_token("ws://localhost:8080/"));
  EXPECT_TRUE(may_carry_token("ws://[::1]:8080/"));
  EXPECT_FALSE(may_carry_token("ws://collab.example/ws/"));
  EXPECT_FALSE(may_carry_token("ws://192.168.1.4:8080/"));
  EXPECT_FALSE(may_carry_token("ws://127.0.0.1.evil.example/"));
  EXPECT_FALSE(may_carry_token("http://127.0.0.1/"));
}

TEST(NetThread, AddressesAreParsed) {
  using client::sync::parse_ws_address;
  auto a = parse_ws_address("wss://h.example/ws/?p=macos#frag");
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->tls);
  EXPECT_EQ(a->host, "h.example");
  EXPECT_EQ(a->port, "443");
  EXPECT_EQ(a->target, "/ws/?p=macos");
  auto b = parse_ws_address("ws://[::1]:81?x=1");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->host, "::1");
  EXPECT_EQ(b->port, "81");
  EXPECT_EQ(b->target, "/?x=1");
  for (const char* bad : {"", "?p=macos", "ws://", "ws://h:8x/", "ws://user@h/", "ftp://h/"})
    EXPECT_FALSE(parse_ws_address(bad)) << bad;
}
