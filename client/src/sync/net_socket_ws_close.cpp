// The WebSocket of the room connection: making the stream, the closing handshake, which reads
// until the peer's answer, and cutting the connection. Apart from the reading of messages
// (net_socket_ws_read.cpp), each compiled once.
#include "client/src/sync/net_socket_ws.hpp"

namespace client::sync::net_detail {

WsStream::WsStream(Transport transport) : ws(std::move(transport)) {}

WsStreamPtr make_ws_stream(Transport transport) { return WsStreamPtr(new WsStream(std::move(transport))); }

void WsStreamFree::operator()(WsStream* ws) const { delete ws; }

void ws_cut(WsStream& ws) { ws.ws.next_layer().stream().cut(); }

void ws_close(WsStream& ws, DoneCompletion done) {
  ws.ws.async_close(boost::beast::websocket::close_code::normal, std::move(done));
}

}  // namespace client::sync::net_detail
