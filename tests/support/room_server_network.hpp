#pragma once
// The test room server's thread, its Asio context and the acceptor, for the files that run on
// them: the connections (room_server_socket/connections.cpp) and the thread's jobs and timers
// (room_server_socket/thread.cpp).
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <thread>

#include "tests/support/room_server_state.hpp"

namespace tests::support {

struct RoomServer::Impl::Network {
  boost::asio::io_context ioc{1};
  boost::asio::ip::tcp::acceptor acceptor{ioc};
  std::thread thread;
};

}  // namespace tests::support
