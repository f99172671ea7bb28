#pragma once
// The test room server's thread and its Asio context, for the files that run on them: accepting
// connections (room_server_socket/connections.cpp), serving each one accepted
// (room_server_socket/sessions.cpp), and the thread's jobs and timers
// (room_server_socket/thread.cpp). The acceptor is only declared here; the connections' files
// define it (room_server_connections.hpp). Neither needs the rooms.
#include <boost/asio/io_context.hpp>
#include <memory>
#include <thread>

#include "tests/support/room_server_thread.hpp"

namespace tests::support {

struct RoomServerNetwork {
  boost::asio::io_context ioc{1};
  // The acceptor; after the context, so that it is destroyed before it.
  struct Listener;
  std::unique_ptr<Listener> listener;
  std::thread thread;
};

}  // namespace tests::support
