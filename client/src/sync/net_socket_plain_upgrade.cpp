// The WebSocket upgrade over plain TCP.
#include "client/src/sync/net_socket_plain.hpp"
#include "client/src/sync/net_socket_ws_ops.hpp"

namespace client::sync::net_detail {

template boost::asio::awaitable<bool> WsSocket<PlainWs>::upgrade(const std::string&, const std::string&);

}  // namespace client::sync::net_detail
