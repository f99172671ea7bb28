// The WebSocket of the room connection: reading frames.
#include "client/src/sync/net_socket_ws.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace client::sync::net_detail {

boost::asio::awaitable<Frame> WsSocket::read() {
  buffer_.consume(buffer_.size());
  boost::system::error_code ec;
  co_await ws_.async_read(buffer_, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
  if (ec) co_return Frame{};
  const auto data = buffer_.cdata();
  co_return Frame{true, ws_.got_binary(),
                  std::span<const uint8_t>(static_cast<const uint8_t*>(data.data()), data.size())};
}

}  // namespace client::sync::net_detail
