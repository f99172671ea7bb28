// The room connection's TLS stream: its own reading and writing, compiled once for every
// WebSocket operation. Its teardown is in net_socket_tls_teardown.cpp.
#include "client/src/sync/net_socket_tls.hpp"

namespace client::sync::net_detail {

namespace asio = boost::asio;

void TlsStream::read_some(asio::mutable_buffer buffer, IoCompletion done) {
  tls.async_read_some(buffer, std::move(done));
}

void TlsStream::write_some(const WriteBuffers& buffers, IoCompletion done) {
  tls.async_write_some(buffers, std::move(done));
}

}  // namespace client::sync::net_detail
