#pragma once
// The busy room of the room benches: the room server on loopback and peers that each finish a
// pen stroke on page 0 at a steady rate, in a process of their own (so that the program's
// resident memory is its own: each peer holds every mark too).
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "base/src/uuid.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/room_session.hpp"
#include "shared/src/platform/platform.hpp"
#include "tests/support/room_peer.hpp"
#include "tests/support/room_server.hpp"

namespace room_bench {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace rm = shared::room_messages;

// One finished stroke of three points on page 0, as the pen stores it, written into the peer's
// document alone (the bridge removes nothing, so only the new record goes in).
inline void finish_stroke(tests::support::RoomPeer& peer, int n) {
  client::sidecar::SidecarState s;
  client::model::StrokeData stroke;
  stroke.id = base::uuid_v7();
  stroke.author = peer.user;
  stroke.page_index = 0;
  const float y = 0.05f + 0.9f * static_cast<float>(n % 97) / 97.0f;
  stroke.points = {{0.1f, y}, {0.5f, y + 0.01f}, {0.9f, y}};
  stroke.thickness = 2;
  s.strokes[stroke.id] = stroke;
  client::sidecar::sync_to_doc(s, peer.doc);
}

// The room: the server and the peers, in a process of their own so that the program's resident
// memory is its own (each peer holds every mark too). It tells the server's address on `out`,
// starts writing when a byte arrives on `in`, writes for `seconds`, and ends when `in` closes.
[[noreturn]] inline void run_room(int in, int out, int seconds, int peer_count, int rate, const std::string& code) {
  tests::support::RoomServer server;
  std::vector<std::unique_ptr<tests::support::RoomPeer>> peers;
  for (int i = 0; i < peer_count; ++i)
    peers.push_back(std::make_unique<tests::support::RoomPeer>(1000 + i, code, fmt::format("peer{}", i)));
  client::pdf::BlankPdfSpec spec;
  spec.page_count = 1;
  const auto pdf = std::get<std::vector<std::uint8_t>>(client::pdf::generate_blank_pdf(spec));
  {
    auto& host = *peers.front();
    client::sync::attach(host.link, client::sync::spawn_network_thread(
                                        server.url(),
                                        rm::InitRoom{code, pdf, host.doc.encode_state_as_update_v1(), std::nullopt,
                                                     std::string(shared::platform::kClientVersion)},
                                        nullptr));
    host.link.last_sv = host.doc.clocks();
  }
  for (std::size_t i = 1; i < peers.size(); ++i) peers[i]->join(server.url());
  for (int i = 0; i < 100; ++i) {
    for (auto& p : peers) p->tick();
    std::this_thread::sleep_for(10ms);
  }
  const std::string url = server.url() + "\n";
  if (::write(out, url.data(), url.size()) != static_cast<ssize_t>(url.size())) std::_Exit(1);
  // Ticked as their frames would be until the program asks for the marks, then 20 peers each
  // finish a stroke every 1/rate s, and ticked again until the program is done.
  auto wait_for = [&](bool until_closed) {
    while (true) {
      pollfd fd{in, POLLIN, 0};
      if (::poll(&fd, 1, 10) > 0) {
        char c = 0;
        const ssize_t n = ::read(in, &c, 1);
        if (n <= 0 || !until_closed) return n > 0;
      }
      for (auto& p : peers) p->tick();
    }
  };
  if (!wait_for(false)) std::_Exit(0);
  const auto gap = std::chrono::microseconds(1'000'000 / rate);
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  auto next = Clock::now();
  int n = 0;
  while (Clock::now() < until) {
    if (Clock::now() >= next) {
      for (auto& p : peers) finish_stroke(*p, n++);
      next += gap;
    }
    for (auto& p : peers) p->tick();
    std::this_thread::sleep_for(2ms);
  }
  wait_for(true);
  std::_Exit(0);
}

// The room's process started (before any thread of this one): its id, where to write to it (a
// byte starts the writers; closing it ends the room) and the server's address; none when it did
// not start.
struct Room {
  pid_t pid = -1;
  int to_room = -1;
  std::string url;
};
inline std::optional<Room> start_room(int seconds, int peer_count, int rate, const std::string& code) {
  int to_room[2], from_room[2];
  if (::pipe(to_room) != 0 || ::pipe(from_room) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    ::close(to_room[1]);
    ::close(from_room[0]);
    run_room(to_room[0], from_room[1], seconds, peer_count, rate, code);
  }
  ::close(to_room[0]);
  ::close(from_room[1]);
  Room room{pid, to_room[1], {}};
  for (char c = 0; ::read(from_room[0], &c, 1) == 1 && c != '\n';) room.url += c;
  ::close(from_room[0]);
  if (room.url.empty()) return std::nullopt;
  return room;
}

}  // namespace room_bench
