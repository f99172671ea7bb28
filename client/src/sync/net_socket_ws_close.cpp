// The WebSocket of the room connection: the closing handshake, which reads until the peer's
// answer. Apart from the reading of frames (net_socket_ws_read.cpp), each compiled once.
#include "client/src/sync/net_socket_ws.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace client::sync::net_detail {

boost::asio::awaitable<void> WsSocket::close() {
  boost::system::error_code ec;
  co_await ws_.async_close(boost::beast::websocket::close_code::normal,
                           boost::asio::redirect_error(boost::asio::use_awaitable, ec));
}

}  // namespace client::sync::net_detail
