// The WebSocket of the room connection: reading messages.
#include "client/src/sync/net_socket_ws.hpp"

namespace client::sync::net_detail {

void ws_read(WsStream& ws, IoCompletion done) {
  // Drops the previous message, since async_read adds to what the buffer holds; spans handed out
  // for it end here.
  ws.buffer.consume(ws.buffer.size());
  ws.ws.async_read(ws.buffer, std::move(done));
}

bool ws_too_big(const boost::system::error_code& ec) { return ec == boost::beast::websocket::error::message_too_big; }

std::span<const uint8_t> ws_message(WsStream& ws, bool& binary) {
  // Describes the message last read, so call this only after a read has succeeded.
  binary = ws.ws.got_binary();
  const auto data = ws.buffer.cdata();
  return {static_cast<const uint8_t*>(data.data()), data.size()};
}

}  // namespace client::sync::net_detail
