#pragma once
// What an EchoSocket holds, for the files that hold its operations.
#include "bench/collab/echo_socket.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace bench::collab {

struct EchoSocket::Impl {
  explicit Impl(boost::asio::ip::tcp::socket socket) : ws(std::move(socket)) {}
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket, false> ws;
  boost::beast::flat_buffer buffer;
};

}  // namespace bench::collab
