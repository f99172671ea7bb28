// The test room server's rooms: what arrives in them, what it answers and relays, and what tests
// ask of it. The connections are in room_server_socket/ (connections.cpp, sessions.cpp).
#include "tests/support/room_server_state.hpp"

#include <algorithm>

namespace tests::support {

namespace rm = shared::room_messages;
using Session = RoomServer::Impl::Session;

void RoomServer::Impl::run_on_thread(const std::function<void()>& job) const { run_on(*net, job); }

void RoomServer::Impl::send_after(const std::shared_ptr<Session>& s, std::shared_ptr<rm::Bytes> bytes,
                                  std::chrono::milliseconds wait) {
  // The captured pointers keep the session and the bytes alive until the timer fires, even if the
  // session has left its room by then.
  run_after(*net, wait, [s, bytes] { s->send(bytes); });
}

void RoomServer::Impl::send_to(const std::shared_ptr<Session>& s, const rm::MessagePayload& m) {
  s->send(std::make_shared<rm::Bytes>(rm::encode_message(m)));
}

// Passes a message to everyone in the sender's room but the sender. It is encoded once, and all
// recipients share the same bytes.
void RoomServer::Impl::relay(const std::shared_ptr<Session>& from, const rm::MessagePayload& m) {
  auto it = rooms.find(from->room_code);
  if (it == rooms.end()) return;
  auto bytes = std::make_shared<rm::Bytes>(rm::encode_message(m));
  for (const auto& s : it->second.sessions) {
    if (s == from) continue;
    auto wait = delay;
    // The extra is drawn anew for each recipient, both ends included: a delay of 50 ms with a
    // jitter of 20 gives 50 to 70 ms, so a later message can arrive first.
    if (jitter.count() > 0) wait += std::chrono::milliseconds(random() % (jitter.count() + 1));
    if (wait.count() == 0) {
      s->send(bytes);
      continue;
    }
    send_after(s, bytes, wait);
  }
}

// Names are sorted and listed once, however many connections share one. A session without a user
// name yet is left out of the list but still receives it.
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
  // Indexing creates the room if it is new, so joining a code nobody has hosted yields an empty
  // room, not an error.
  rooms[code].sessions.insert(s);
}

void RoomServer::Impl::handle(const std::shared_ptr<Session>& s, rm::MessagePayload m, bool deferred_markups) {
  {
    // Tests read the list from their own threads, hence the lock. It covers only this append; the
    // rooms are handled outside it.
    std::lock_guard<std::mutex> lock(mutex);
    received.push_back(m);
  }
  if (auto* init = std::get_if<rm::InitRoom>(&m)) {
    enter(s, init->room_code);
    Room& room = rooms[init->room_code];
    // Hosting an existing code again replaces its PDF, while the initial state is merged into the
    // document already there.
    room.pdf = init->pdf_bytes;
    (void)room.doc.apply_update_v1(init->initial_crdt_state);
    send_to(s, rm::HostStatus{true});
  } else if (auto* join = std::get_if<rm::JoinRoom>(&m)) {
    enter(s, join->room_code);
    Room& room = rooms[join->room_code];
    const rm::Bytes state = room.doc.encode_state_as_update_v1();
    if (deferred_markups) {
      // The empty state must go first: absorb_document_message takes it as a sign to wait for
      // marks, and the RoomMarkups that follows ends the wait.
      send_to(s, rm::RoomState{room.pdf, {}});
      send_to(s, rm::RoomMarkups{join->room_code, state});
    } else {
      send_to(s, rm::RoomState{room.pdf, state});
    }
  } else if (auto* update = std::get_if<rm::SyncUpdate>(&m)) {
    // The update goes into the server's copy as well as to the others, so that later joins and
    // resyncs include it. The session's own room decides where it goes, not a code in the message.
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
    // The Resync is where a session gets its user name. Presence goes out only when that name
    // changes, so repeated resyncs do not resend the list.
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

// The session is erased before the presence is sent, so the remaining participants get a list
// without it. The room entry stays even when its last session goes, and a later join still finds
// the document.
void RoomServer::Impl::leave(const std::shared_ptr<Session>& s) {
  sessions.erase(s);
  auto it = rooms.find(s->room_code);
  if (it == rooms.end()) return;
  it->second.sessions.erase(s);
  send_presence(s->room_code);
}

uint16_t RoomServer::port() const { return impl_->port; }
std::string RoomServer::url() const { return "ws://127.0.0.1:" + std::to_string(impl_->port) + "/"; }

void RoomServer::inject(const std::string& room_code, const rm::MessagePayload& message, const std::string& only_user) {
  // Capturing by reference works because on_thread hands back the job's result, so the arguments
  // outlive the job. An unknown room sends nothing.
  impl_->on_thread([&] {
    auto it = impl_->rooms.find(room_code);
    if (it != impl_->rooms.end())
      for (const auto& s : it->second.sessions)
        if (only_user.empty() || s->user == only_user) impl_->send_to(s, message);
    return 0;
  });
}

void RoomServer::inject_raw(const std::string& room_code, const std::vector<uint8_t>& frame) {
  impl_->on_thread([&] {
    auto it = impl_->rooms.find(room_code);
    if (it != impl_->rooms.end())
      for (const auto& s : it->second.sessions) s->send(std::make_shared<rm::Bytes>(frame));
    return 0;
  });
}

void RoomServer::set_delay(std::chrono::milliseconds delay, std::chrono::milliseconds jitter) {
  // Only relay reads these two values, so direct answers and injected messages are not held back,
  // and messages already waiting keep their old time.
  impl_->on_thread([&] {
    impl_->delay = delay;
    impl_->jitter = jitter;
    return 0;
  });
}

void RoomServer::drop_connections() {
  impl_->on_thread([&] {
    // The loop walks the live set, so close must not lead to leave, which erases from that set,
    // before the loop ends.
    for (const auto& s : impl_->sessions) s->close();
    return 0;
  });
}

void RoomServer::refuse_next(int n) {
  impl_->on_thread([&] {
    impl_->refuse = n;
    return 0;
  });
}

std::optional<std::vector<uint8_t>> RoomServer::document(const std::string& room_code) const {
  // The return type is spelled out because the two branches return different types, nullopt and a
  // byte vector.
  return impl_->on_thread([&]() -> std::optional<std::vector<uint8_t>> {
    auto it = impl_->rooms.find(room_code);
    if (it == impl_->rooms.end()) return std::nullopt;
    return it->second.doc.encode_state_as_update_v1();
  });
}

std::size_t RoomServer::open_connections() const {
  return impl_->on_thread([&] { return impl_->sessions.size(); });
}

std::vector<rm::MessagePayload> RoomServer::received() const {
  // The copy is made while the lock is held, so the caller gets a snapshot that later messages do
  // not change.
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->received;
}

std::vector<std::string> RoomServer::targets() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->targets;
}

}  // namespace tests::support
