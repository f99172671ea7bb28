// Writing frames and pings over plain TCP.
#include "client/src/sync/net_socket_plain.hpp"
#include "client/src/sync/net_socket_ws_ops.hpp"

namespace client::sync::net_detail {

template boost::asio::awaitable<bool> WsSocket<PlainWs>::write(std::span<const uint8_t>);
template boost::asio::awaitable<bool> WsSocket<PlainWs>::ping();

}  // namespace client::sync::net_detail
