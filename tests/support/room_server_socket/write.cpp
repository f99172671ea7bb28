// The room server's connections: writing frames.
#include "tests/support/room_server_socket_impl.hpp"

namespace tests::support {

namespace asio = boost::asio;

asio::awaitable<bool> RoomSocket::write(std::span<const uint8_t> bytes) {
  boost::system::error_code ec;
  co_await impl_->ws.async_write(asio::buffer(bytes.data(), bytes.size()), asio::redirect_error(asio::use_awaitable, ec));
  co_return !ec;
}

}  // namespace tests::support
