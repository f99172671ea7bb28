// The test room server's connections: accepting them, reading what each sends and writing out
// its queue of frames. It sits with the WebSocket operations, in the folder only the room server
// compiles.
#include "tests/support/room_server_state.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tests::support {

namespace asio = boost::asio;
namespace rm = shared::room_messages;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Session = RoomServer::Impl::Session;

Session::Session(tcp::socket socket) : executor(socket.get_executor()), ws(std::move(socket)) {}

namespace {

// Writes the queue out one frame at a time, until it is empty or the connection failed.
asio::awaitable<void> write_queue(std::shared_ptr<Session> self) {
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

}  // namespace

void Session::send(std::shared_ptr<rm::Bytes> bytes) {
  if (closed) return;
  queue.push_back(std::move(bytes));
  if (!writing) {
    writing = true;
    asio::co_spawn(executor, write_queue(shared_from_this()), asio::detached);
  }
}

void Session::close() {
  if (closed) return;
  closed = true;
  ws.cut();
}

asio::awaitable<void> RoomServer::Impl::serve(std::shared_ptr<Session> s) {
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

asio::awaitable<void> RoomServer::Impl::accept_loop() {
  while (true) {
    error_code ec;
    tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    asio::co_spawn(ioc, serve(std::make_shared<Session>(std::move(socket))), asio::detached);
  }
}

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

}  // namespace tests::support
