// The WebSocket upgrade over TLS.
#include "client/src/sync/net_socket_tls.hpp"
#include "client/src/sync/net_socket_ws_ops.hpp"

namespace client::sync::net_detail {

template boost::asio::awaitable<bool> WsSocket<TlsWs>::upgrade(const std::string&, const std::string&);

}  // namespace client::sync::net_detail
