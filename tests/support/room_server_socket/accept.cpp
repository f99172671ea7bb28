// The room server's connections: accepting the upgrade request read.
#include "tests/support/room_server_socket_impl.hpp"

namespace tests::support {

namespace asio = boost::asio;

asio::awaitable<bool> RoomSocket::accept() {
  impl_->ws.read_message_max(std::size_t{256} << 20);
  impl_->ws.binary(true);
  boost::system::error_code ec;
  co_await impl_->ws.async_accept(impl_->request, asio::redirect_error(asio::use_awaitable, ec));
  impl_->buffer.clear();
  co_return !ec;
}

}  // namespace tests::support
