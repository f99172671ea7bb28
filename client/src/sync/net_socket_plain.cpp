// The room connection's TCP stream: its own reading and writing, compiled once for every WebSocket
// operation and for TLS, which runs over it. Its teardown is in net_socket_plain_teardown.cpp,
// connecting in net_socket_connect.cpp.
#include "client/src/sync/net_socket_plain.hpp"

namespace client::sync::net_detail {

namespace asio = boost::asio;

void PlainStream::read_some(asio::mutable_buffer buffer, IoCompletion done) {
  tcp.async_read_some(buffer, std::move(done));
}

void PlainStream::write_some(const WriteBuffers& buffers, IoCompletion done) {
  tcp.async_write_some(buffers, std::move(done));
}

void PlainStream::lift_time_limit() { tcp.expires_never(); }

void PlainStream::cut() {
  boost::system::error_code ec;
  tcp.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
  tcp.socket().close(ec);
}

void PlainStream::close_socket() { tcp.close(); }

}  // namespace client::sync::net_detail
