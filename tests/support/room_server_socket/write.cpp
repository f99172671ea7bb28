// The room server's connections: writing frames.
#include "tests/support/room_server_socket_impl.hpp"

namespace tests::support {

void RoomSocket::write(std::shared_ptr<const std::vector<uint8_t>> frame, std::function<void(bool)> done) {
  const auto bytes = boost::asio::buffer(*frame);
  impl_->ws.async_write(bytes, [frame = std::move(frame), done = std::move(done)](boost::system::error_code ec,
                                                                                   std::size_t) { done(!ec); });
}

}  // namespace tests::support
