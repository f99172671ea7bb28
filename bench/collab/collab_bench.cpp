// Room connections through the room server on loopback.
//
// Latency: five peers in one room, each writing 1,000 strokes (one every 2 ms per peer, each
// stroke a 100-byte record sent as the frame's SyncUpdate); the time from a stroke's write to its
// arrival in the document of the last of the four other peers, median and 99th percentile. Peers
// are ticked like frames, back to back on one thread, so the figure includes up to one tick of
// each peer's frame loop.
//
// Throughput: 20,000 SyncUpdate frames of one stroke each from one peer, relayed by the server to
// a second peer (network thread, server, network thread, channel), against the same encoded
// frames written by a plain Beast client to a plain Beast echo server and read back, in the same
// process. The two alternate run by run, 7 runs each; medians with their spread (min to max). It
// is in collab_throughput.cpp.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <fmt/format.h>

#include "bench/collab/collab_bench.hpp"
#include "client/src/sync/room_link.hpp"
#include "tests/support/room_peer.hpp"
#include "tests/support/room_server.hpp"

namespace crdt = platform::crdt;
namespace cs = client::sync;
using bench::collab::percentile;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

struct Peer : tests::support::RoomPeer {
  Peer(uint64_t id, std::string room) : RoomPeer(id, std::move(room), "bench") {}
  void write(const std::string& key) { RoomPeer::write(key, std::vector<uint8_t>(100, 7)); }
};

void latency() {
  tests::support::RoomServer server;
  constexpr int kPeers = 5, kStrokes = 1000;
  std::vector<std::unique_ptr<Peer>> peers;
  std::vector<std::map<std::string, Clock::time_point>> arrived(kPeers);
  for (int i = 0; i < kPeers; ++i) {
    peers.push_back(std::make_unique<Peer>(100 + i, "BENCH1"));
    auto* seen = &arrived[i];
    peers.back()->doc.observe_after_transaction(
        [seen](const crdt::ChangeSummary& c, const std::optional<std::string>& origin) {
          if (!origin || *origin != cs::kRemoteOrigin) return;
          const auto now = Clock::now();
          auto it = c.maps.find("strokes_map");
          if (it == c.maps.end()) return;
          for (const auto& k : it->second) seen->emplace(k, now);
        });
    peers.back()->join(server.url());
  }
  while (std::any_of(peers.begin(), peers.end(), [](auto& p) { return p->link.seen_connects == 0; }))
    for (auto& p : peers) p->tick();
  std::map<std::string, Clock::time_point> written;
  auto next = Clock::now();
  for (int s = 0; s < kStrokes; ++s) {
    for (int i = 0; i < kPeers; ++i) {
      const std::string key = fmt::format("p{}-{}", i, s);
      written[key] = Clock::now();
      peers[i]->write(key);
      peers[i]->tick();
    }
    next += 2ms;
    while (Clock::now() < next)
      for (auto& p : peers) p->tick();
  }
  const auto deadline = Clock::now() + 30s;
  auto complete = [&] {
    for (int i = 0; i < kPeers; ++i)
      if (arrived[i].size() < static_cast<std::size_t>((kPeers - 1) * kStrokes)) return false;
    return true;
  };
  while (!complete() && Clock::now() < deadline)
    for (auto& p : peers) p->tick();
  std::vector<double> ms;
  for (const auto& [key, at] : written) {
    const int writer = key[1] - '0';
    Clock::time_point last = at;
    bool all = true;
    for (int i = 0; i < kPeers; ++i) {
      if (i == writer) continue;
      auto it = arrived[i].find(key);
      if (it == arrived[i].end())
        all = false;
      else
        last = std::max(last, it->second);
    }
    if (all) ms.push_back(std::chrono::duration<double, std::milli>(last - at).count());
  }
  std::printf(
      "latency, write to arrival at every peer (5 peers x 1000 strokes, %zu arrived): median %.3f ms, "
      "p99 %.3f ms, max %.3f ms\n",
      ms.size(), percentile(ms, 0.5), percentile(ms, 0.99), percentile(ms, 1.0));
}

}  // namespace

double bench::collab::percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

int main() {
  latency();
  bench::collab::throughput();
}
