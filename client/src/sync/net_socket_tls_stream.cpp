// The room connection's TLS stream: its own reading, writing and teardown, compiled once for
// every WebSocket operation.
#include "client/src/sync/net_socket_tls.hpp"

#include <boost/beast/websocket/ssl.hpp>

namespace client::sync::net_detail {

namespace asio = boost::asio;
namespace beast = boost::beast;

void TlsStream::read_some(asio::mutable_buffer buffer, IoCompletion done) {
  tls.async_read_some(buffer, std::move(done));
}

void TlsStream::write_some(const WriteBuffers& buffers, IoCompletion done) {
  tls.async_write_some(buffers, std::move(done));
}

void TlsStream::teardown(beast::role_type role, DoneCompletion done) {
  using beast::websocket::async_teardown;
  async_teardown(role, tls, std::move(done));
}

void TlsStream::lift_time_limit() { beast::get_lowest_layer(tls).expires_never(); }

void TlsStream::cut() {
  boost::system::error_code ec;
  auto& socket = beast::get_lowest_layer(tls).socket();
  socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
  socket.close(ec);
}

void TlsStream::close_socket() { beast::get_lowest_layer(tls).close(); }

}  // namespace client::sync::net_detail
