// The WebSocket of the room connection: its options and the upgrade (the HTTP handshake).
#include "client/src/sync/net_socket_ws.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace client::sync::net_detail {

boost::asio::awaitable<bool> WsSocket::upgrade(const std::string& host_header, const std::string& target) {
  namespace websocket = boost::beast::websocket;
  ws_.next_layer().stream().lift_time_limit();
  ws_.binary(true);
  ws_.read_message_max(std::size_t{256} << 20);
  ws_.write_buffer_bytes(std::size_t{128} << 10);
  ws_.set_option(websocket::stream_base::timeout::suggested(boost::beast::role_type::client));
  boost::system::error_code ec;
  co_await ws_.async_handshake(host_header, target, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
  co_return !ec;
}

}  // namespace client::sync::net_detail
