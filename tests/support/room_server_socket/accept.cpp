// The room server's connections: accepting the upgrade request read, which makes the WebSocket.
#include "tests/support/room_server_socket_ws.hpp"

#include "shared/src/room_messages/frame_limit.hpp"

namespace tests::support {

void RoomWebSocketFree::operator()(RoomWebSocket* ws) const { delete ws; }

void start_accept(RoomSocketParts& parts, DoneCompletion done) {
  parts.ws.reset(new RoomWebSocket(parts.transport));
  auto& ws = parts.ws->ws;
  ws.read_message_max(shared::room_messages::kMaxMessageBytes);
  ws.binary(true);
  ws.async_accept(parts.request, std::move(done));
}

}  // namespace tests::support
