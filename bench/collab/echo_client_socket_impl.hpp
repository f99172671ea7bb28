#pragma once
// What an EchoClientSocket holds, for the files that hold its operations.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "bench/collab/echo_client_socket.hpp"

namespace bench::collab {

struct EchoClientSocket::Impl {
  boost::asio::io_context ioc;
  // Without the compression extension, which neither side offers, as the room connection's
  // WebSocket is built: the code for it is left out.
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket, false> ws{ioc};
  boost::beast::flat_buffer buffer;  // the reader's
};

}  // namespace bench::collab
