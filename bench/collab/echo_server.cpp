#include <utility>  // before Asio's awaitable header, which uses std::exchange without including it

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <thread>

#include "bench/collab/echo.hpp"

namespace bench::collab {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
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
    // Over the socket itself and without the compression extension, as the room server's own
    // WebSocket, so that the two sides differ only in what the server does with a frame.
    websocket::stream<tcp::socket, false> ws(std::move(s));
    boost::system::error_code ec;
    co_await ws.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    beast::flat_buffer b;
    while (!ec) {
      co_await ws.async_read(b, asio::redirect_error(asio::use_awaitable, ec));
      if (ec) break;
      ws.binary(true);
      co_await ws.async_write(b.data(), asio::redirect_error(asio::use_awaitable, ec));
      b.consume(b.size());
    }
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
