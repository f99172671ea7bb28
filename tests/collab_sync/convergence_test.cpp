// Documents converging through the room server: two and three peers under dropped connections,
// relayed messages overtaking each other and a server that is stopped and started again; and a
// yjs peer under node that joins through the same server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <fmt/format.h>

#include "client/src/sync/room_link.hpp"
#include "platform/src/crdt/undo.hpp"
#include "tests/support/room_peer.hpp"
#include "tests/support/room_server.hpp"
#include "tests/support/run_tool.hpp"

namespace rm = shared::room_messages;
namespace crdt = platform::crdt;
namespace cs = client::sync;
using tests::support::RoomServer;
using namespace std::chrono_literals;

namespace {

struct Peer : tests::support::RoomPeer {
  using RoomPeer::RoomPeer;
  // Stores the key's own bytes as the stroke's value, so tests need only name a stroke: "a0" is
  // stored as the two bytes of that text. Keys must differ between peers for the strokes to be
  // counted separately.
  void write(const std::string& key) { RoomPeer::write(key, std::vector<uint8_t>(key.begin(), key.end())); }
};

// Reads an update by applying it to a new, empty document, so the keys are those the update
// carries by itself. The client id 999 belongs to no peer in these tests, and the document writes
// nothing.
std::vector<std::string> keys_of_update(const std::vector<uint8_t>& update) {
  crdt::Doc d(999);
  EXPECT_TRUE(d.apply_update_v1(update));
  auto map = d.get_or_insert_map("strokes_map");
  auto txn = d.transact();
  return map.keys(*txn);
}

// Ticks every peer (a frame each 2 ms) until `done` holds or 20 s have passed.
template <class Fn>
bool run_until(std::vector<Peer*> peers, Fn done) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    // Every peer ticks before the condition is tested. With no peers given, the loop only repeats
    // the condition, which may then do the work itself.
    for (Peer* p : peers) p->tick();
    if (done()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

// The count guards against peers that agree because they all miss the same strokes. Equal state
// vectors say that the peers have seen the same insertions from every client; the strokes' values
// are not compared.
bool all_equal(std::vector<Peer*> peers, std::size_t n) {
  for (Peer* p : peers)
    if (p->keys().size() != n || p->keys() != peers[0]->keys() || p->doc.state_vector() != peers[0]->doc.state_vector())
      return false;
  return true;
}

}  // namespace

TEST(Convergence, TwoPeersThroughDropsAndShuffledRelays) {
  RoomServer server;
  server.set_delay(0ms, 15ms);  // relayed messages overtake each other
  Peer a(11, "CONV01", "ann"), b(22, "CONV01", "bob");
  // Written before hosting, so this stroke has to reach the other peer through the room's first
  // state.
  a.write("a-before");
  a.host(server.url());
  b.join(server.url());
  for (int i = 0; i < 60; ++i) {
    a.write(fmt::format("a{}", i));
    if (i % 2 == 0) b.write(fmt::format("b{}", i));
    a.tick();
    b.tick();
    if (i == 20 || i == 40) server.drop_connections();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(run_until({&a, &b},
                        [&] {
                          // One stroke from before hosting, 60 from a and 30 from b, which writes
                          // on even rounds only: 1 + 60 + 30 = 91.
                          return all_equal({&a, &b}, 91);
                        }))
      << a.keys().size() << " and " << b.keys().size() << " strokes";
  // The server's own copy is checked separately, since peers can agree through relayed messages
  // while it still lacks strokes.
  ASSERT_TRUE(run_until({&a, &b}, [&] { return keys_of_update(*server.document("CONV01")).size() == 91; }));
}

TEST(Convergence, ThreePeersLoseNothingWhenTheServerRestarts) {
  auto server = std::make_unique<RoomServer>();
  // Port and address are kept because the server object is destroyed midway; its successor must
  // listen on the same port for the peers' address to stay good.
  const uint16_t port = server->port();
  const std::string url = server->url();
  Peer a(1, "CONV02", "ann"), b(2, "CONV02", "bob"), c(3, "CONV02", "cy");
  a.host(url);
  b.join(url);
  c.join(url);
  for (int i = 0; i < 30; ++i) {
    a.write(fmt::format("a{}", i));
    b.write(fmt::format("b{}", i));
    c.write(fmt::format("c{}", i));
    for (Peer* p : {&a, &b, &c}) p->tick();
    // Rounds 16 to 29 run without a server, so 14 strokes from each peer, 42 in all, exist only in
    // the peers' documents.
    if (i == 15) server.reset();  // edits go on while nothing listens
  }
  // Keeps the outage going for at least another 100 ms (50 rounds of 2 ms), with the peers ticking
  // against a port where nothing answers.
  for (int i = 0; i < 50; ++i) {
    for (Peer* p : {&a, &b, &c}) p->tick();
    std::this_thread::sleep_for(2ms);
  }
  server = std::make_unique<RoomServer>(port);  // an empty server: the peers bring the room back
  ASSERT_TRUE(run_until({&a, &b, &c},
                        [&] {
                          return all_equal({&a, &b, &c}, 90);
                        }))
      << a.keys().size() << ", " << b.keys().size() << " and " << c.keys().size() << " strokes";
  ASSERT_TRUE(run_until({&a, &b, &c}, [&] { return keys_of_update(*server->document("CONV02")).size() == 90; }));
}

TEST(Convergence, UndoTakesBackOnlyTheUsersOwnEdits) {
  RoomServer server;
  Peer a(5, "CONV03", "ann"), b(6, "CONV03", "bob");
  // Created before the first stroke so that it sees a's edits from the start, and declared after
  // the peers so that it goes before the document it refers to.
  crdt::UndoManager undo(a.doc, a.doc.get_or_insert_map("strokes_map"));
  a.host(server.url());
  b.join(server.url());
  a.write("mine");
  // Closes the step that holds "mine", so no later change can be merged into it.
  undo.stop_capturing();
  ASSERT_TRUE(run_until({&a, &b}, [&] { return b.keys().size() == 1; }));
  b.write("theirs");
  ASSERT_TRUE(run_until({&a, &b}, [&] { return a.keys().size() == 2; }));
  EXPECT_EQ(undo.undo_stack_len(), 1u) << "the remote stroke is no step of this user's";
  ASSERT_TRUE(undo.undo());
  EXPECT_EQ(a.keys(), std::vector<std::string>{"theirs"});
  // The result is dereferenced because the inner value tells whether a step was undone; here the
  // call succeeds and finds none.
  EXPECT_FALSE(*undo.undo()) << "nothing more to undo";
  ASSERT_TRUE(run_until({&a, &b}, [&] { return b.keys() == std::vector<std::string>{"theirs"}; }));
}

TEST(Convergence, AnEditMadeBeforeARemoteUpdateIsStillSent) {
  RoomServer server;
  Peer a(7, "CONV04", "ann"), b(8, "CONV04", "bob");
  a.host(server.url());
  b.join(server.url());
  // Both links must be up first; otherwise the strokes could travel in a first state and not as
  // the separate updates this test is about.
  ASSERT_TRUE(run_until({&a, &b}, [&] { return a.link.seen_connects == 1 && b.link.seen_connects == 1; }));
  b.write("from-b");
  b.tick();
  // a writes and, before its frame sends, takes b's update.
  a.write("from-a");
  // No peer is passed, so a does not tick and its own stroke stays unsent while b's update is
  // taken in by hand. Two keys mean that both strokes are in a's document.
  ASSERT_TRUE(run_until({}, [&] {
    for (const auto& m : cs::take_batch(a.link)) tests::support::absorb_document_message(a.link, a.doc, m.message);
    return a.keys().size() == 2;
  }));
  // Ticking starts again here. b reaches two keys only if a still sends its stroke after merging
  // the remote one.
  ASSERT_TRUE(run_until({&a, &b}, [&] { return b.keys().size() == 2; }));
}

namespace {

std::optional<std::filesystem::path> find_node() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/usr/local/bin";
  // Walks the colon-separated entries: "/a:/b" tries /a/node, then /b/node, and ends when start
  // reaches 6, past the length of 5. The <= lets an empty last entry count, which looks in the
  // current directory.
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    std::filesystem::path p = std::filesystem::path(dirs.substr(start, end - start)) / "node";
    if (std::filesystem::exists(p)) return p;
    start = end + 1;
  }
  return std::nullopt;
}

// A file that cannot be opened gives an empty vector, which then fails the comparison with the
// expected bytes.
std::vector<uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(Convergence, AYjsPeerJoinsAndEndsWithTheSameBytes) {
  const auto node = find_node();
  ASSERT_TRUE(node) << "node is not installed (run scripts/install-deps)";
  RoomServer server;
  Peer a(41, "YJS001", "ann"), b(42, "YJS001", "bob");
  for (int i = 0; i < 10; ++i) a.write(fmt::format("a{}", i));
  a.host(server.url());
  b.join(server.url());
  const auto out = std::filesystem::temp_directory_path() / ("tessaline-yjs-room-" + std::to_string(server.port()));
  // Removes a leftover of the same name, so the bytes read later can only come from this run.
  std::filesystem::remove(out);
  test_support::ToolResult result;
  // The tool runs on its own thread because this one has to keep ticking a and b while node is in
  // the room. The result may be read only after the join.
  std::thread peer([&] {
    result = test_support::run_tool({node->string(), TESSALINE_SOURCE_DIR "/tests/collab_sync/yjs_room_peer.js",
                                     server.url(), "YJS001", "yan", "15", "45", out.string()},
                                    {.env = {"TESSALINE_NODE_MODULES=" TESSALINE_NODE_MODULES}});
  });
  for (int i = 0; i < 20; ++i) {
    b.write(fmt::format("b{}", i));
    a.tick();
    b.tick();
    std::this_thread::sleep_for(2ms);
  }
  // 45 is a's 10 strokes, b's 20 and the 15 asked of the yjs peer.
  const bool converged = run_until({&a, &b}, [&] { return all_equal({&a, &b}, 45); });
  // Joined before any assertion: a failing ASSERT returns from the test, and destroying a thread
  // that is still joinable ends the whole program.
  peer.join();
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_TRUE(converged) << a.keys().size() << " and " << b.keys().size() << " strokes";
  const std::vector<uint8_t> theirs = read_file(out);
  std::filesystem::remove(out);
  EXPECT_EQ(keys_of_update(theirs), a.keys());
  EXPECT_EQ(theirs, a.doc.encode_state_as_update_v1()) << "yjs encodes the same document in the same bytes";
}
