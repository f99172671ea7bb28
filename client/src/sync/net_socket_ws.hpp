#pragma once
// The WebSocket stream of the room connection, for the files of its operations
// (net_socket_ws_*.cpp): one type for plain TCP and TLS, over a Transport.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "client/src/sync/net_socket_ws_ops.hpp"

namespace client::sync::net_detail {

struct WsStream {
  explicit WsStream(Transport transport);

  // Messages are never compressed: the client does not offer it, so the code for it is left out.
  boost::beast::websocket::stream<Transport, false> ws;
  boost::beast::flat_buffer buffer;
};

}  // namespace client::sync::net_detail
