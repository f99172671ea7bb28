// The test room server's rooms: what arrives in them, and what it answers and relays. What tests
// ask of it is in room_server_socket/control.cpp, the connections in room_server_socket/connections.cpp.
#include "tests/support/room_server_state.hpp"

#include <boost/asio/steady_timer.hpp>
#include <algorithm>

namespace tests::support {

namespace asio = boost::asio;
namespace rm = shared::room_messages;
using boost::system::error_code;
using Session = RoomServer::Impl::Session;

void RoomServer::Impl::send_to(const std::shared_ptr<Session>& s, const rm::MessagePayload& m) {
  s->send(std::make_shared<rm::Bytes>(rm::encode_message(m)));
}

void RoomServer::Impl::relay(const std::shared_ptr<Session>& from, const rm::MessagePayload& m) {
  auto it = rooms.find(from->room_code);
  if (it == rooms.end()) return;
  auto bytes = std::make_shared<rm::Bytes>(rm::encode_message(m));
  for (const auto& s : it->second.sessions) {
    if (s == from) continue;
    auto wait = delay;
    if (jitter.count() > 0) wait += std::chrono::milliseconds(random() % (jitter.count() + 1));
    if (wait.count() == 0) {
      s->send(bytes);
      continue;
    }
    auto timer = std::make_shared<asio::steady_timer>(ioc, wait);
    timer->async_wait([timer, s, bytes](error_code) { s->send(bytes); });
  }
}

void RoomServer::Impl::send_presence(const std::string& code) {
  auto it = rooms.find(code);
  if (it == rooms.end()) return;
  std::vector<std::string> users;
  for (const auto& s : it->second.sessions)
    if (!s->user.empty()) users.push_back(s->user);
  std::sort(users.begin(), users.end());
  users.erase(std::unique(users.begin(), users.end()), users.end());
  for (const auto& s : it->second.sessions) send_to(s, rm::Presence{code, users});
}

void RoomServer::Impl::enter(const std::shared_ptr<Session>& s, const std::string& code) {
  s->room_code = code;
  rooms[code].sessions.insert(s);
}

void RoomServer::Impl::handle(const std::shared_ptr<Session>& s, rm::MessagePayload m, bool deferred_markups) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    received.push_back(m);
  }
  if (auto* init = std::get_if<rm::InitRoom>(&m)) {
    enter(s, init->room_code);
    Room& room = rooms[init->room_code];
    room.pdf = init->pdf_bytes;
    (void)room.doc.apply_update_v1(init->initial_crdt_state);
    send_to(s, rm::HostStatus{true});
  } else if (auto* join = std::get_if<rm::JoinRoom>(&m)) {
    enter(s, join->room_code);
    Room& room = rooms[join->room_code];
    const rm::Bytes state = room.doc.encode_state_as_update_v1();
    if (deferred_markups) {
      send_to(s, rm::RoomState{room.pdf, {}});
      send_to(s, rm::RoomMarkups{join->room_code, state});
    } else {
      send_to(s, rm::RoomState{room.pdf, state});
    }
  } else if (auto* update = std::get_if<rm::SyncUpdate>(&m)) {
    auto it = rooms.find(s->room_code);
    if (it != rooms.end()) (void)it->second.doc.apply_update_v1(update->crdt_delta);
    relay(s, m);
  } else if (auto* resync = std::get_if<rm::Resync>(&m)) {
    auto it = rooms.find(s->room_code);
    if (it == rooms.end()) return;
    auto txn = it->second.doc.transact();
    if (txn) {
      auto diff = txn->encode_diff_v1(resync->state_vector);
      if (diff) send_to(s, rm::SyncUpdate{s->room_code, std::move(*diff)});
    }
    if (s->user != resync->user) {
      s->user = resync->user;
      send_presence(s->room_code);
    }
  } else if (std::holds_alternative<rm::CrashReport>(m)) {
    // kept in `received` only
  } else {
    relay(s, m);
  }
}

void RoomServer::Impl::leave(const std::shared_ptr<Session>& s) {
  sessions.erase(s);
  auto it = rooms.find(s->room_code);
  if (it == rooms.end()) return;
  it->second.sessions.erase(s);
  send_presence(s->room_code);
}

}  // namespace tests::support
