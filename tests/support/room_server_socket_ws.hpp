#pragma once
// A RoomSocket's WebSocket, for the files of its operations once accepted (room_server_socket/
// accept.cpp, read.cpp, write.cpp).
#include <boost/beast/websocket/stream.hpp>

#include "tests/support/room_server_socket_parts.hpp"

namespace tests::support {

struct RoomWebSocket {
  explicit RoomWebSocket(RoomTransport transport) : ws(std::move(transport)) {}
  // Without the compression extension, which the server never accepts, so that its operations are
  // smaller to compile; no time limits are set on it.
  boost::beast::websocket::stream<RoomTransport, false> ws;
};

}  // namespace tests::support
