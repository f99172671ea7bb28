// The WebSocket of the room connection: its options and the upgrade (the HTTP handshake).
#include "client/src/sync/net_socket_ws.hpp"
#include "shared/src/room_messages/frame_limit.hpp"

namespace client::sync::net_detail {

void ws_upgrade(WsStream& ws, const std::string& host_header, const std::string& target, DoneCompletion done) {
  namespace websocket = boost::beast::websocket;
  ws.ws.next_layer().stream().lift_time_limit();
  ws.ws.binary(true);
  ws.ws.read_message_max(shared::room_messages::kMaxMessageBytes);
  ws.ws.write_buffer_bytes(std::size_t{128} << 10);
  ws.ws.set_option(websocket::stream_base::timeout::suggested(boost::beast::role_type::client));
  ws.ws.async_handshake(host_header, target, std::move(done));
}

}  // namespace client::sync::net_detail
