// The echo benchmark's server: accepting connections on its thread. Each connection's echo of
// frames is in echo_connection.cpp.
#include <utility>  // before Asio's awaitable header, which uses std::exchange without including it

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <thread>

#include "bench/collab/echo.hpp"
#include "bench/collab/echo_connection.hpp"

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
      asio::co_spawn(ioc, echo_connection(std::move(s)), asio::detached);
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
