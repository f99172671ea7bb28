// The WebSocket closing handshake over plain TCP.
#include "client/src/sync/net_socket_plain.hpp"
#include "client/src/sync/net_socket_ws_ops.hpp"

namespace client::sync::net_detail {

template boost::asio::awaitable<void> WsSocket<PlainWs>::close();

}  // namespace client::sync::net_detail
