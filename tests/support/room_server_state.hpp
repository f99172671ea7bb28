#pragma once
// What the test room server holds, for its two files: the rooms and what arrives in them
// (room_server.cpp), and the connections, accepting them and reading and writing their frames
// (room_server_socket/connections.cpp), each compiled apart from the other.
#include <boost/asio/io_context.hpp>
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
#include <thread>
#include <vector>

#include "platform/src/crdt/doc.hpp"
#include "tests/support/room_server.hpp"
#include "tests/support/room_server_socket.hpp"

namespace tests::support {

struct RoomServer::Impl {
  struct Session : std::enable_shared_from_this<Session> {
    explicit Session(boost::asio::ip::tcp::socket socket);
    boost::asio::any_io_executor executor;
    RoomSocket ws;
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

  boost::asio::io_context ioc{1};
  boost::asio::ip::tcp::acceptor acceptor{ioc};
  std::thread thread;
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
  // function for every caller, so that posting to the thread is compiled once.
  void run_on_thread(const std::function<void()>& job) const;
  template <class Fn>
  auto on_thread(Fn fn) const -> decltype(fn()) {
    std::optional<decltype(fn())> result;
    run_on_thread([&] { result.emplace(fn()); });
    return std::move(*result);
  }

  void send_to(const std::shared_ptr<Session>& s, const shared::room_messages::MessagePayload& m);
  void relay(const std::shared_ptr<Session>& from, const shared::room_messages::MessagePayload& m);
  void send_presence(const std::string& code);
  void enter(const std::shared_ptr<Session>& s, const std::string& code);
  // Takes in one message of the connection: keeps it, and answers, relays or applies it.
  void handle(const std::shared_ptr<Session>& s, shared::room_messages::MessagePayload m, bool deferred_markups);
  void leave(const std::shared_ptr<Session>& s);

  boost::asio::awaitable<void> serve(std::shared_ptr<Session> s);
  boost::asio::awaitable<void> accept_loop();
};

}  // namespace tests::support
