// Reading frames over plain TCP.
#include "client/src/sync/net_socket_plain.hpp"
#include "client/src/sync/net_socket_ws_ops.hpp"

namespace client::sync::net_detail {

template boost::asio::awaitable<Frame> WsSocket<PlainWs>::read();

}  // namespace client::sync::net_detail
