#pragma once
// The test room server's acceptor, and serving a connection it accepted, for the connections'
// files: accepting (room_server_socket/connections.cpp) and serving (room_server_socket/sessions.cpp).
#include <boost/asio/ip/tcp.hpp>

#include "tests/support/room_server_network.hpp"
#include "tests/support/room_server_state.hpp"

namespace tests::support {

struct RoomServerNetwork::Listener {
  explicit Listener(boost::asio::io_context& ioc) : acceptor(ioc) {}
  boost::asio::ip::tcp::acceptor acceptor;
};

// Serves the connection accepted, on the server's thread, until it ends (sessions.cpp).
void serve_connection(RoomServer::Impl& impl, boost::asio::ip::tcp::socket socket);

}  // namespace tests::support
