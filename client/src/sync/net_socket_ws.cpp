// The WebSocket of the room connection: making it and cutting it. The upgrade is in
// net_socket_ws_upgrade.cpp, apart from this file so that neither compiles the other's part of Beast.
#include "client/src/sync/net_socket_ws.hpp"

namespace client::sync::net_detail {

WsSocket::WsSocket(Transport transport) : ws_(std::move(transport)) {}
WsSocket::~WsSocket() = default;

std::unique_ptr<Socket> open_socket(Transport transport) { return std::make_unique<WsSocket>(std::move(transport)); }

void WsSocket::cut() { ws_.next_layer().stream().cut(); }

}  // namespace client::sync::net_detail
