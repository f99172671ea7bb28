#include "tests/support/room_server.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "platform/src/crdt/doc.hpp"
#include "tests/support/room_server_socket.hpp"

namespace tests::support {

namespace asio = boost::asio;
namespace rm = shared::room_messages;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

struct Room;

struct Session : std::enable_shared_from_this<Session> {
  explicit Session(tcp::socket socket) : executor(socket.get_executor()), ws(std::move(socket)) {}
  asio::any_io_executor executor;
  RoomSocket ws;
  std::deque<std::shared_ptr<rm::Bytes>> queue;
  bool writing = false;
  bool closed = false;
  std::string room_code;
  std::string user;

  void send(std::shared_ptr<rm::Bytes> bytes) {
    if (closed) return;
    queue.push_back(std::move(bytes));
    if (!writing) {
      writing = true;
      asio::co_spawn(executor, write_queue(shared_from_this()), asio::detached);
    }
  }
  // Writes the queue out one frame at a time, until it is empty or the connection failed.
  static asio::awaitable<void> write_queue(std::shared_ptr<Session> self) {
    while (!self->queue.empty() && !self->closed) {
      const std::shared_ptr<rm::Bytes> bytes = self->queue.front();
      if (!co_await self->ws.write(*bytes)) {
        self->writing = false;
        self->close();
        co_return;
      }
      self->queue.pop_front();
    }
    self->writing = false;
  }
  void close() {
    if (closed) return;
    closed = true;
    ws.cut();
  }
};

struct Room {
  rm::Bytes pdf;
  platform::crdt::Doc doc{platform::crdt::DocOptions{.client_id = 1}};
  std::set<std::shared_ptr<Session>> sessions;
};

}  // namespace

struct RoomServer::Impl {
  asio::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  std::thread thread;
  uint16_t port = 0;

  mutable std::mutex mutex;  // what the test thread reads: received, targets
  std::vector<rm::MessagePayload> received;
  std::vector<std::string> targets;

  // Only on the server's thread:
  std::map<std::string, Room> rooms;
  std::set<std::shared_ptr<Session>> sessions;
  std::chrono::milliseconds delay{0}, jitter{0};
  std::mt19937 random{42};
  int refuse = 0;

  // Runs `job` on the server's thread and waits for it; what it throws is thrown here. One
  // function for every caller, so that posting to the thread is compiled once.
  void run_on_thread(const std::function<void()>& job) const {
    std::promise<void> done;
    asio::post(const_cast<asio::io_context&>(ioc), [&] {
      try {
        job();
        done.set_value();
      } catch (...) {
        done.set_exception(std::current_exception());
      }
    });
    done.get_future().get();
  }
  template <class Fn>
  auto on_thread(Fn fn) const -> decltype(fn()) {
    std::optional<decltype(fn())> result;
    run_on_thread([&] { result.emplace(fn()); });
    return std::move(*result);
  }

  void send_to(const std::shared_ptr<Session>& s, const rm::MessagePayload& m) {
    s->send(std::make_shared<rm::Bytes>(rm::encode_message(m)));
  }

  void relay(const std::shared_ptr<Session>& from, const rm::MessagePayload& m) {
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

  void send_presence(const std::string& code) {
    auto it = rooms.find(code);
    if (it == rooms.end()) return;
    std::vector<std::string> users;
    for (const auto& s : it->second.sessions)
      if (!s->user.empty()) users.push_back(s->user);
    std::sort(users.begin(), users.end());
    users.erase(std::unique(users.begin(), users.end()), users.end());
    for (const auto& s : it->second.sessions) send_to(s, rm::Presence{code, users});
  }

  void enter(const std::shared_ptr<Session>& s, const std::string& code) {
    s->room_code = code;
    rooms[code].sessions.insert(s);
  }

  void handle(const std::shared_ptr<Session>& s, rm::MessagePayload m, bool deferred_markups) {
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

  void leave(const std::shared_ptr<Session>& s) {
    sessions.erase(s);
    auto it = rooms.find(s->room_code);
    if (it == rooms.end()) return;
    it->second.sessions.erase(s);
    send_presence(s->room_code);
  }

  asio::awaitable<void> serve(std::shared_ptr<Session> s) {
    const std::optional<std::string> target = co_await s->ws.read_request();
    if (!target) co_return;
    {
      std::lock_guard<std::mutex> lock(mutex);
      const auto q = target->find('?');
      targets.push_back(q == std::string::npos ? std::string() : target->substr(q + 1));
    }
    const bool deferred = target->find("dm=1") != std::string::npos;
    if (!co_await s->ws.accept()) co_return;
    sessions.insert(s);
    bool first = true;
    while (!s->closed) {
      const auto frame = co_await s->ws.read();
      if (!frame) break;
      auto m = rm::decode_message(*frame);
      if (!m) continue;
      handle(s, std::move(*m), deferred);
      if (first && refuse > 0) {
        --refuse;
        s->close();
      }
      first = false;
    }
    s->close();
    leave(s);
  }

  asio::awaitable<void> accept_loop() {
    while (true) {
      error_code ec;
      tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      asio::co_spawn(ioc, serve(std::make_shared<Session>(std::move(socket))), asio::detached);
    }
  }
};

RoomServer::RoomServer(uint16_t port) : impl_(std::make_unique<Impl>()) {
  tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
  impl_->acceptor.open(endpoint.protocol());
  impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen();
  impl_->port = impl_->acceptor.local_endpoint().port();
  asio::co_spawn(impl_->ioc, impl_->accept_loop(), asio::detached);
  impl_->thread = std::thread([this] { impl_->ioc.run(); });
}

RoomServer::~RoomServer() {
  impl_->on_thread([this] {
    error_code ec;
    impl_->acceptor.close(ec);
    for (const auto& s : impl_->sessions) s->close();
    return 0;
  });
  impl_->ioc.stop();
  impl_->thread.join();
}

uint16_t RoomServer::port() const { return impl_->port; }
std::string RoomServer::url() const { return "ws://127.0.0.1:" + std::to_string(impl_->port) + "/"; }

void RoomServer::inject(const std::string& room_code, const rm::MessagePayload& message, const std::string& only_user) {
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
  impl_->on_thread([&] {
    impl_->delay = delay;
    impl_->jitter = jitter;
    return 0;
  });
}

void RoomServer::drop_connections() {
  impl_->on_thread([&] {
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
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->received;
}

std::vector<std::string> RoomServer::targets() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->targets;
}

}  // namespace tests::support
