// The collab benchmark's throughput: 20,000 SyncUpdate frames of one stroke each from one peer,
// relayed by the room server to a second peer, against the same encoded frames through the plain
// Beast echo (echo.hpp), run by run alternating.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/collab/collab_bench.hpp"
#include "bench/collab/echo.hpp"
#include "client/src/sync/net_thread.hpp"
#include "platform/src/crdt/doc.hpp"
#include "tests/support/room_server.hpp"

namespace bench::collab {

namespace rm = shared::room_messages;
namespace crdt = platform::crdt;
namespace cs = client::sync;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Builds every update and its encoded frame before any clock starts, then times the two sides in
// turn. The relayed side sends the updates as messages between two network threads joined to the
// same room; the echo side gets the same messages already encoded. Each run returns seconds, which
// become frames per second by dividing this count by them.
constexpr int kFrames = 20000;

rm::Bytes stroke_update(int i) {
  crdt::Doc d(static_cast<uint64_t>(5000 + i));
  auto map = d.get_or_insert_map("strokes_map");
  {
    // The inner scope ends the write transaction before the document is encoded.
    auto txn = d.transact_mut();
    map.insert(*txn, "s" + std::to_string(i), crdt::Value::bytes(std::vector<uint8_t>(100, 7)));
  }
  return d.encode_state_as_update_v1();
}

double relayed_run(const std::string& url, const std::vector<rm::Bytes>& updates) {
  auto sender = cs::spawn_network_thread(url, rm::JoinRoom{"BENCH2", std::nullopt, std::nullopt}, nullptr);
  auto receiver = cs::spawn_network_thread(url, rm::JoinRoom{"BENCH2", std::nullopt, std::nullopt}, nullptr);
  while (!sender.handle.connected->load() || !receiver.handle.connected->load()) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);  // both joins taken in
  // Drops what the joins brought, so that no earlier message counts as a relayed frame.
  while (receiver.rx.try_recv()) {}
  const auto start = Clock::now();
  for (const auto& u : updates) sender.tx.send(rm::SyncUpdate{"BENCH2", u});
  int got = 0;
  while (got < kFrames) {
    auto m = receiver.rx.recv_timeout(5s);
    if (!m) break;
    // Adds 1 for a SyncUpdate and 0 for any other message.
    got += std::holds_alternative<rm::SyncUpdate>(m->message);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

void throughput() {
  std::vector<rm::Bytes> updates, frames;
  for (int i = 0; i < kFrames; ++i) {
    // Only 1,000 different strokes are made, each used 20 times: frame 1000 carries s0 again.
    updates.push_back(stroke_update(i % 1000));
    frames.push_back(rm::encode_message(rm::SyncUpdate{"BENCH2", updates.back()}));
  }
  std::vector<double> ours, echo;
  for (int run = 0; run < 7; ++run) {
    {
      // Each side's server lives in its own block, so it is gone before the other side's run
      // starts.
      tests::support::RoomServer server;
      ours.push_back(kFrames / relayed_run(server.url(), updates));
    }
    {
      EchoServer server;
      echo.push_back(kFrames / echo_run(server.port(), frames));
    }
  }
  std::printf("throughput, %d one-stroke SyncUpdate frames of %zu bytes, 7 alternating runs:\n", kFrames,
              frames[0].size());
  // Of 7 sorted rates, fraction 0.5 picks index 3, the middle one; 0 and 1 pick the slowest and
  // the fastest.
  std::printf("  relayed through the room server: median %.0f frames/s (%.0f to %.0f)\n", percentile(ours, 0.5),
              percentile(ours, 0), percentile(ours, 1));
  std::printf("  plain Beast echo:                median %.0f frames/s (%.0f to %.0f)\n", percentile(echo, 0.5),
              percentile(echo, 0), percentile(echo, 1));
  std::printf("  ratio of medians: %.2f\n", percentile(ours, 0.5) / percentile(echo, 0.5));
}

}  // namespace bench::collab
