#pragma once
// What a connection of the test room server holds beyond its state (room_server_state.hpp): its
// WebSocket and the executor it runs on, for the files that serve it (room_server_socket/sessions.cpp)
// and write out its queue (room_server_socket/queue.cpp), and starting the server's coroutines.
#include <boost/asio/any_io_executor.hpp>

#include "tests/support/room_server_socket.hpp"
#include "tests/support/room_server_state.hpp"

namespace tests::support {

struct RoomServer::Impl::Session::Link {
  explicit Link(boost::asio::ip::tcp::socket socket) : executor(socket.get_executor()), ws(std::move(socket)) {}
  boost::asio::any_io_executor executor;
  RoomSocket ws;
};

// Runs the coroutine on `executor` until it ends, letting go of what it throws (queue.cpp): one
// function for every coroutine the server starts (accepting, serving and writing out a connection).
void spawn(const boost::asio::any_io_executor& executor, boost::asio::awaitable<void> coroutine);

}  // namespace tests::support
