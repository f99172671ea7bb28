// The WebSocket of the room connection: writing frames and pings.
#include "client/src/sync/net_socket_ws.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace client::sync::net_detail {

boost::asio::awaitable<bool> WsSocket::write(std::span<const uint8_t> bytes) {
  boost::system::error_code ec;
  co_await ws_.async_write(boost::asio::buffer(bytes.data(), bytes.size()),
                           boost::asio::redirect_error(boost::asio::use_awaitable, ec));
  co_return !ec;
}

boost::asio::awaitable<bool> WsSocket::ping() {
  boost::system::error_code ec;
  co_await ws_.async_ping({}, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
  co_return !ec;
}

}  // namespace client::sync::net_detail
