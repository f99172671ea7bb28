// The room server's connections: the WebSocket's operations, accepting the upgrade request read
// (which makes the WebSocket), reading frames and writing them.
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

namespace tests::support {

void start_read(RoomSocketParts& parts, IoCompletion done) {
  parts.buffer.consume(parts.buffer.size());
  parts.ws->ws.async_read(parts.buffer, std::move(done));
}

}  // namespace tests::support

namespace tests::support {

void start_write(RoomSocketParts& parts, std::span<const uint8_t> bytes, IoCompletion done) {
  parts.ws->ws.async_write(boost::asio::buffer(bytes.data(), bytes.size()), std::move(done));
}

}  // namespace tests::support
