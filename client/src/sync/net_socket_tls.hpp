#pragma once
// The room connection's WebSocket stream over TLS, for the files that hold its operations.
#include "client/src/sync/net_socket_ws.hpp"

#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace client::sync::net_detail {

using TlsWs = boost::beast::websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

}  // namespace client::sync::net_detail
