// Reading frames over TLS.
#include "client/src/sync/net_socket_tls.hpp"
#include "client/src/sync/net_socket_ws_ops.hpp"

namespace client::sync::net_detail {

template boost::asio::awaitable<Frame> WsSocket<TlsWs>::read();

}  // namespace client::sync::net_detail
