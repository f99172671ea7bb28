// The room server's connections: reading the upgrade request, before there is a WebSocket.
#include <boost/beast/http/read.hpp>

#include "tests/support/room_server_socket_parts.hpp"

namespace tests::support {

void start_read_request(RoomSocketParts& parts, IoCompletion done) {
  boost::beast::http::async_read(parts.transport, parts.buffer, parts.request, std::move(done));
}

}  // namespace tests::support
