// The room server's connections: writing frames.
#include "tests/support/room_server_socket_ws.hpp"

namespace tests::support {

void start_write(RoomSocketParts& parts, std::span<const uint8_t> bytes, IoCompletion done) {
  parts.ws->ws.async_write(boost::asio::buffer(bytes.data(), bytes.size()), std::move(done));
}

}  // namespace tests::support
