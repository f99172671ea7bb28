// The WebSocket of the room connection: writing messages and pings.
#include "client/src/sync/net_socket_ws.hpp"

namespace client::sync::net_detail {

void ws_write(WsStream& ws, std::span<const uint8_t> bytes, IoCompletion done) {
  ws.ws.async_write(boost::asio::buffer(bytes.data(), bytes.size()), std::move(done));
}

void ws_ping(WsStream& ws, DoneCompletion done) { ws.ws.async_ping({}, std::move(done)); }

}  // namespace client::sync::net_detail
