// The room server's connections: making one, and cutting it.
#include "tests/support/room_server_socket_impl.hpp"

namespace tests::support {

namespace asio = boost::asio;

RoomSocket::RoomSocket(asio::ip::tcp::socket socket) : impl_(std::make_unique<Impl>(std::move(socket))) {}
RoomSocket::~RoomSocket() = default;

void RoomSocket::cut() {
  boost::system::error_code ec;
  auto& socket = impl_->ws.next_layer();
  socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
  socket.close(ec);
}

}  // namespace tests::support
