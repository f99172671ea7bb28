// The echo benchmark's server: one connection, sending back every frame it reads.
#include "bench/collab/echo_connection.hpp"

#include "tests/support/room_server_socket.hpp"

namespace bench::collab {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

asio::awaitable<void> echo_connection(tcp::socket s) {
  // The room server's own WebSocket, so that the two sides differ only in what the server does
  // with a frame.
  tests::support::RoomSocket ws(std::move(s));
  if (!co_await ws.read_request() || !co_await ws.accept()) co_return;
  while (const auto frame = co_await ws.read())
    if (!co_await ws.write(*frame)) co_return;
}

}  // namespace bench::collab
