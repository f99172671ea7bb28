#pragma once
// What the test room server holds, for its files: the rooms and what arrives in them
// (room_server.cpp), and the connections: accepting them (room_server_socket/connections.cpp),
// reading what each sends (room_server_socket/sessions.cpp) and writing out its queue
// (room_server_socket/queue.cpp). The network parts (the server's thread and its Asio context,
// room_server_network.hpp, and each connection's WebSocket, room_server_session.hpp) are only
// declared here.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/src/crdt/doc.hpp"
#include "tests/support/room_server.hpp"
#include "tests/support/room_server_thread.hpp"

namespace tests::support {

struct RoomServer::Impl {
  struct Session : std::enable_shared_from_this<Session> {
    // Its WebSocket and the executor it runs on.
    struct Link;
    explicit Session(std::unique_ptr<Link> link);
    ~Session();
    std::unique_ptr<Link> link;
    std::deque<std::shared_ptr<shared::room_messages::Bytes>> queue;
    bool writing = false;
    bool closed = false;
    std::string room_code;
    std::string user;

    // Queues the frame and writes it after those queued before it.
    void send(std::shared_ptr<shared::room_messages::Bytes> bytes);
    void close();
  };

  struct Room {
    shared::room_messages::Bytes pdf;
    platform::crdt::Doc doc{platform::crdt::DocOptions{.client_id = 1}};
    std::set<std::shared_ptr<Session>> sessions;
  };

  // The server's thread, its Asio context and the acceptor; first, so that it is destroyed last,
  // after the connections that run on it.
  std::unique_ptr<RoomServerNetwork> net;
  uint16_t port = 0;

  mutable std::mutex mutex;  // what the test thread reads: received, targets
  std::vector<shared::room_messages::MessagePayload> received;
  std::vector<std::string> targets;

  // Only on the server's thread:
  std::map<std::string, Room> rooms;
  std::set<std::shared_ptr<Session>> sessions;
  std::chrono::milliseconds delay{0}, jitter{0};
  std::mt19937 random{42};
  int refuse = 0;

  // Runs `job` on the server's thread and waits for it; what it throws is thrown here. One
  // function for every caller.
  void run_on_thread(const std::function<void()>& job) const;
  template <class Fn>
  auto on_thread(Fn fn) const -> decltype(fn()) {
    std::optional<decltype(fn())> result;
    run_on_thread([&] { result.emplace(fn()); });
    return std::move(*result);
  }

  // Sends the bytes to the connection once `wait` has passed, on the server's thread.
  void send_after(const std::shared_ptr<Session>& s, std::shared_ptr<shared::room_messages::Bytes> bytes,
                  std::chrono::milliseconds wait);
  void send_to(const std::shared_ptr<Session>& s, const shared::room_messages::MessagePayload& m);
  void relay(const std::shared_ptr<Session>& from, const shared::room_messages::MessagePayload& m);
  void send_presence(const std::string& code);
  void enter(const std::shared_ptr<Session>& s, const std::string& code);
  // Takes in one message of the connection: keeps it, and answers, relays or applies it.
  void handle(const std::shared_ptr<Session>& s, shared::room_messages::MessagePayload m, bool deferred_markups);
  void leave(const std::shared_ptr<Session>& s);
};

}  // namespace tests::support
