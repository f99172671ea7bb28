// The echo server's connections: reading frames and writing them back, together, as reading
// already compiles most of what writing needs.
#include "bench/collab/echo_socket_impl.hpp"

namespace bench::collab {

boost::asio::awaitable<bool> EchoSocket::read() {
  boost::system::error_code ec;
  co_await impl_->ws.async_read(impl_->buffer, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
  co_return !ec;
}

boost::asio::awaitable<bool> EchoSocket::write_back() {
  impl_->ws.binary(true);
  boost::system::error_code ec;
  co_await impl_->ws.async_write(impl_->buffer.data(), boost::asio::redirect_error(boost::asio::use_awaitable, ec));
  impl_->buffer.consume(impl_->buffer.size());
  co_return !ec;
}

}  // namespace bench::collab
