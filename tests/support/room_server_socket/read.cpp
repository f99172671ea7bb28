// The room server's connections: reading frames.
#include "tests/support/room_server_socket_impl.hpp"

namespace tests::support {

namespace asio = boost::asio;

asio::awaitable<std::optional<std::span<const uint8_t>>> RoomSocket::read() {
  impl_->buffer.consume(impl_->buffer.size());
  boost::system::error_code ec;
  co_await impl_->ws.async_read(impl_->buffer, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return std::nullopt;
  const auto data = impl_->buffer.cdata();
  co_return std::span<const uint8_t>(static_cast<const uint8_t*>(data.data()), data.size());
}

}  // namespace tests::support
