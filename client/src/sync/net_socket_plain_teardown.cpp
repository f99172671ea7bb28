// The room connection's TCP stream: its teardown, which ends the connection as a WebSocket does
// after its closing handshake, compiled apart from its reading and writing (net_socket_plain.cpp).
#include "client/src/sync/net_socket_plain.hpp"

namespace client::sync::net_detail {

void PlainStream::teardown(boost::beast::role_type role, DoneCompletion done) {
  boost::beast::async_teardown(role, tcp, std::move(done));
}

}  // namespace client::sync::net_detail
