#pragma once
// The WebSocket operations of WsSocket, for the files that instantiate them.
#include "client/src/sync/net_socket_ws.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace client::sync::net_detail {

template <class Ws>
boost::asio::awaitable<bool> WsSocket<Ws>::upgrade(const std::string& host_header, const std::string& target) {
  namespace websocket = boost::beast::websocket;
  boost::beast::get_lowest_layer(ws_).expires_never();
  ws_.binary(true);
  ws_.read_message_max(std::size_t{256} << 20);
  ws_.write_buffer_bytes(std::size_t{128} << 10);
  ws_.set_option(websocket::stream_base::timeout::suggested(boost::beast::role_type::client));
  boost::system::error_code ec;
  co_await ws_.async_handshake(host_header, target, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
  co_return !ec;
}

template <class Ws>
boost::asio::awaitable<Frame> WsSocket<Ws>::read() {
  buffer_.consume(buffer_.size());
  boost::system::error_code ec;
  co_await ws_.async_read(buffer_, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
  if (ec) co_return Frame{};
  const auto data = buffer_.cdata();
  co_return Frame{true, ws_.got_binary(),
                  std::span<const uint8_t>(static_cast<const uint8_t*>(data.data()), data.size())};
}

template <class Ws>
boost::asio::awaitable<bool> WsSocket<Ws>::write(std::span<const uint8_t> bytes) {
  boost::system::error_code ec;
  co_await ws_.async_write(boost::asio::buffer(bytes.data(), bytes.size()),
                           boost::asio::redirect_error(boost::asio::use_awaitable, ec));
  co_return !ec;
}

template <class Ws>
boost::asio::awaitable<bool> WsSocket<Ws>::ping() {
  boost::system::error_code ec;
  co_await ws_.async_ping({}, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
  co_return !ec;
}

template <class Ws>
boost::asio::awaitable<void> WsSocket<Ws>::close() {
  boost::system::error_code ec;
  co_await ws_.async_close(boost::beast::websocket::close_code::normal,
                           boost::asio::redirect_error(boost::asio::use_awaitable, ec));
}

}  // namespace client::sync::net_detail
