// The room server's connections: accepting the upgrade request read, which makes the WebSocket.
#include "tests/support/room_server_socket_ws.hpp"

namespace tests::support {

void RoomWebSocketFree::operator()(RoomWebSocket* ws) const { delete ws; }

void start_accept(RoomSocketParts& parts, DoneCompletion done) {
  parts.ws.reset(new RoomWebSocket(parts.transport));
  auto& ws = parts.ws->ws;
  ws.read_message_max(std::size_t{256} << 20);
  ws.binary(true);
  ws.async_accept(parts.request, std::move(done));
}

}  // namespace tests::support
