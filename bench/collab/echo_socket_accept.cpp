// The echo server's connections: the upgrade.
#include "bench/collab/echo_socket_impl.hpp"

namespace bench::collab {

// Takes over an accepted socket and upgrades it to a WebSocket, which must precede any frames.
EchoSocket::EchoSocket(boost::asio::ip::tcp::socket socket) : impl_(std::make_unique<Impl>(std::move(socket))) {}
EchoSocket::~EchoSocket() = default;

boost::asio::awaitable<bool> EchoSocket::accept() {
  boost::system::error_code ec;
  // A failed upgrade sets ec instead of throwing.
  co_await impl_->ws.async_accept(boost::asio::redirect_error(boost::asio::use_awaitable, ec));
  co_return !ec;
}

}  // namespace bench::collab
