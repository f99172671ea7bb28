// The test room server's connections: accepting them, reading what each sends and writing out
// its queue of frames, and starting and stopping the server's thread. It sits with the WebSocket
// operations, in the folder only the room server compiles.
#include <utility>  // before Asio's awaitable header, which uses std::exchange without including it

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "tests/support/room_server_network.hpp"
#include "tests/support/room_server_socket.hpp"

namespace tests::support {

namespace asio = boost::asio;
namespace rm = shared::room_messages;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Impl = RoomServer::Impl;
using Session = Impl::Session;

struct Session::Link {
  explicit Link(tcp::socket socket) : executor(socket.get_executor()), ws(std::move(socket)) {}
  asio::any_io_executor executor;
  RoomSocket ws;
};

Session::Session(std::unique_ptr<Link> link) : link(std::move(link)) {}
Session::~Session() = default;

namespace {

// Writes the queue out one frame at a time, until it is empty or the connection failed.
asio::awaitable<void> write_queue(std::shared_ptr<Session> self) {
  while (!self->queue.empty() && !self->closed) {
    const std::shared_ptr<rm::Bytes> bytes = self->queue.front();
    if (!co_await self->link->ws.write(*bytes)) {
      self->writing = false;
      self->close();
      co_return;
    }
    self->queue.pop_front();
  }
  self->writing = false;
}

// One connection: its upgrade request, then every message it sends, until it ends.
asio::awaitable<void> serve(Impl& impl, std::shared_ptr<Session> s) {
  const std::optional<std::string> target = co_await s->link->ws.read_request();
  if (!target) co_return;
  {
    std::lock_guard<std::mutex> lock(impl.mutex);
    const auto q = target->find('?');
    impl.targets.push_back(q == std::string::npos ? std::string() : target->substr(q + 1));
  }
  const bool deferred = target->find("dm=1") != std::string::npos;
  if (!co_await s->link->ws.accept()) co_return;
  impl.sessions.insert(s);
  bool first = true;
  while (!s->closed) {
    const auto frame = co_await s->link->ws.read();
    if (!frame) break;
    auto m = rm::decode_message(*frame);
    if (!m) continue;
    impl.handle(s, std::move(*m), deferred);
    if (first && impl.refuse > 0) {
      --impl.refuse;
      s->close();
    }
    first = false;
  }
  s->close();
  impl.leave(s);
}

// Accepts connections until the acceptor is closed.
asio::awaitable<void> accept_loop(Impl& impl) {
  while (true) {
    error_code ec;
    tcp::socket socket = co_await impl.net->acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    auto session = std::make_shared<Session>(std::make_unique<Session::Link>(std::move(socket)));
    asio::co_spawn(impl.net->ioc, serve(impl, std::move(session)), asio::detached);
  }
}

}  // namespace

void Session::send(std::shared_ptr<rm::Bytes> bytes) {
  if (closed) return;
  queue.push_back(std::move(bytes));
  if (!writing) {
    writing = true;
    asio::co_spawn(link->executor, write_queue(shared_from_this()), asio::detached);
  }
}

void Session::close() {
  if (closed) return;
  closed = true;
  link->ws.cut();
}

RoomServer::RoomServer(uint16_t port) : impl_(std::make_unique<Impl>()) {
  impl_->net = std::make_unique<Impl::Network>();
  Impl::Network& net = *impl_->net;
  tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
  net.acceptor.open(endpoint.protocol());
  net.acceptor.set_option(asio::socket_base::reuse_address(true));
  net.acceptor.bind(endpoint);
  net.acceptor.listen();
  impl_->port = net.acceptor.local_endpoint().port();
  asio::co_spawn(net.ioc, accept_loop(*impl_), asio::detached);
  net.thread = std::thread([this] { impl_->net->ioc.run(); });
}

RoomServer::~RoomServer() {
  impl_->on_thread([this] {
    error_code ec;
    impl_->net->acceptor.close(ec);
    for (const auto& s : impl_->sessions) s->close();
    return 0;
  });
  impl_->net->ioc.stop();
  impl_->net->thread.join();
}

}  // namespace tests::support
