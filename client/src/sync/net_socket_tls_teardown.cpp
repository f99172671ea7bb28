// The room connection's TLS stream: its teardown (the TLS shutdown), lifting the connect time
// limit and cutting or closing the socket under it, compiled apart from its reading and writing
// (net_socket_tls_stream.cpp).
#include "client/src/sync/net_socket_tls.hpp"

#include <boost/beast/websocket/ssl.hpp>

namespace client::sync::net_detail {

void TlsStream::teardown(boost::beast::role_type role, DoneCompletion done) {
  using boost::beast::websocket::async_teardown;
  async_teardown(role, tls, std::move(done));
}

void TlsStream::lift_time_limit() { tls.next_layer().stream().lift_time_limit(); }

void TlsStream::cut() { tls.next_layer().stream().cut(); }

void TlsStream::close_socket() { tls.next_layer().stream().close_socket(); }

}  // namespace client::sync::net_detail
