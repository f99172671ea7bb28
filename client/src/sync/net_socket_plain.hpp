#pragma once
// The room connection's WebSocket stream over plain TCP, for the files that hold its operations.
#include "client/src/sync/net_socket_ws.hpp"

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace client::sync::net_detail {

using PlainWs = boost::beast::websocket::stream<boost::beast::tcp_stream>;

}  // namespace client::sync::net_detail
