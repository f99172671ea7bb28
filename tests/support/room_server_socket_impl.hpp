#pragma once
// What a RoomSocket holds, for the files that hold its operations.
#include "tests/support/room_server_socket.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace tests::support {

struct RoomSocket::Impl {
  explicit Impl(boost::asio::ip::tcp::socket socket) : ws(std::move(socket)) {}
  // Straight over the socket, as no time limits are set on it, and without the compression
  // extension, which the server never accepted: both keep its WebSocket operations small to
  // compile.
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket, false> ws;
  boost::beast::http::request<boost::beast::http::string_body> request;
  boost::beast::flat_buffer buffer;
};

}  // namespace tests::support
