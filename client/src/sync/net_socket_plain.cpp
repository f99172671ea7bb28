// The room connection's TCP stream: connecting, its reading and writing (under every WebSocket
// operation and under TLS, which runs over it), its teardown, and the plain connection over it.
#include "client/src/sync/net_socket_plain.hpp"
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include "client/src/sync/net_socket.hpp"

namespace client::sync::net_detail {

namespace asio = boost::asio;

void PlainStream::read_some(asio::mutable_buffer buffer, IoCompletion done) {
  tcp.async_read_some(buffer, std::move(done));
}

void PlainStream::write_some(const WriteBuffers& buffers, IoCompletion done) {
  tcp.async_write_some(buffers, std::move(done));
}

// Without this the limit set in connect_tcp would still apply to later reads and writes and end
// them once it had run out.
void PlainStream::lift_time_limit() { tcp.expires_never(); }

// Works on the socket directly and drops both errors, so a connection that is already closed can
// be cut again without an exception.
void PlainStream::cut() {
  boost::system::error_code ec;
  tcp.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
  tcp.socket().close(ec);
}

void PlainStream::close_socket() { tcp.close(); }

}  // namespace client::sync::net_detail

namespace client::sync::net_detail {

// Beast calls this through the transport to end the TCP connection once the WebSocket is done with
// it.
void PlainStream::teardown(boost::beast::role_type role, DoneCompletion done) {
  boost::beast::async_teardown(role, tcp, std::move(done));
}

}  // namespace client::sync::net_detail

namespace client::sync::net_detail {

namespace asio = boost::asio;

boost::asio::awaitable<std::unique_ptr<TransportStream>> connect_tcp(const Endpoints& endpoints) {
  auto ex = co_await asio::this_coro::executor;
  auto stream = std::make_unique<PlainStream>(ex);
  // One limit for the whole attempt: with three endpoints, all three share the 30 seconds.
  stream->tcp.expires_after(std::chrono::seconds(30));
  boost::system::error_code ec;
  // The error lands in ec instead of being thrown, so a failed connect becomes a null result.
  co_await stream->tcp.async_connect(endpoints, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return nullptr;
  co_return std::move(stream);
}

boost::asio::awaitable<std::unique_ptr<Socket>> connect_plain(const Endpoints& endpoints) {
  auto ex = co_await asio::this_coro::executor;
  auto stream = co_await connect_tcp(endpoints);
  if (!stream) co_return nullptr;
  // The WebSocket is not upgraded yet, and the time limit is still running until upgrade() lifts
  // it.
  co_return open_socket(Transport(ex, std::move(stream)));
}

}  // namespace client::sync::net_detail
