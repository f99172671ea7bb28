#include <utility>  // before Asio's awaitable header, which uses std::exchange without including it

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <thread>

#include "bench/collab/echo.hpp"
#include "tests/support/room_server_socket.hpp"

namespace bench::collab {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct EchoServer::Impl {
  asio::io_context ioc{1};
  tcp::acceptor acceptor{ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  std::thread thread;

  asio::awaitable<void> accept() {
    while (true) {
      boost::system::error_code ec;
      tcp::socket s = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      asio::co_spawn(ioc, echo(std::move(s)), asio::detached);
    }
  }
  asio::awaitable<void> echo(tcp::socket s) {
    // The room server's own WebSocket, so that the two sides differ only in what the server does
    // with a frame.
    tests::support::RoomSocket ws(std::move(s));
    if (!co_await ws.read_request() || !co_await ws.accept()) co_return;
    while (const auto frame = co_await ws.read())
      if (!co_await ws.write(*frame)) co_return;
  }
};

EchoServer::EchoServer() : impl_(std::make_unique<Impl>()) {
  asio::co_spawn(impl_->ioc, impl_->accept(), asio::detached);
  impl_->thread = std::thread([this] { impl_->ioc.run(); });
}

EchoServer::~EchoServer() {
  asio::post(impl_->ioc, [this] { impl_->acceptor.close(); });
  impl_->ioc.stop();
  impl_->thread.join();
}

uint16_t EchoServer::port() const { return impl_->acceptor.local_endpoint().port(); }

}  // namespace bench::collab
