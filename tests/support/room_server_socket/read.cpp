// The room server's connections: reading frames.
#include "tests/support/room_server_socket_ws.hpp"

namespace tests::support {

void start_read(RoomSocketParts& parts, IoCompletion done) {
  parts.buffer.consume(parts.buffer.size());
  parts.ws->ws.async_read(parts.buffer, std::move(done));
}

}  // namespace tests::support
