// The echo server's connections: reading frames.
#include "bench/collab/echo_socket_impl.hpp"

namespace bench::collab {

boost::asio::awaitable<bool> EchoSocket::read() {
  boost::system::error_code ec;
  co_await impl_->ws.async_read(impl_->buffer, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
  co_return !ec;
}

}  // namespace bench::collab
