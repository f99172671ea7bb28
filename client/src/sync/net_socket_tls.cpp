// The room connection's TLS stream: connecting with the TLS handshake, the stream's reading and
// writing, and its teardown (the TLS shutdown), lifting the connect time limit and cutting or
// closing the socket under it.
#include "client/src/sync/net_socket_tls.hpp"
#include <openssl/ssl.h>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include "client/src/sync/net_socket.hpp"
#include <boost/beast/websocket/ssl.hpp>

namespace client::sync::net_detail {

namespace asio = boost::asio;

std::shared_ptr<TlsClient> make_tls_client() {
  auto tls = std::make_shared<TlsClient>();
  tls->context.set_default_verify_paths();
  tls->context.set_verify_mode(asio::ssl::verify_peer);
  return tls;
}

boost::asio::awaitable<std::unique_ptr<Socket>> connect_tls(const Endpoints& endpoints, TlsClient& tls,
                                                            const std::string& host) {
  auto ex = co_await asio::this_coro::executor;
  // The connect time limit stays set through the TLS handshake, until the upgrade lifts it.
  auto tcp = co_await connect_tcp(endpoints);
  if (!tcp) co_return nullptr;
  auto stream = std::make_unique<TlsStream>(Transport(ex, std::move(tcp)), tls.context);
  if (!SSL_set_tlsext_host_name(stream->tls.native_handle(), host.c_str())) co_return nullptr;
  stream->tls.set_verify_callback(asio::ssl::host_name_verification(host));
  boost::system::error_code ec;
  co_await stream->tls.async_handshake(asio::ssl::stream_base::client, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return nullptr;
  co_return open_socket(Transport(ex, std::move(stream)));
}

}  // namespace client::sync::net_detail

namespace client::sync::net_detail {

namespace asio = boost::asio;

void TlsStream::read_some(asio::mutable_buffer buffer, IoCompletion done) {
  tls.async_read_some(buffer, std::move(done));
}

void TlsStream::write_some(const WriteBuffers& buffers, IoCompletion done) {
  tls.async_write_some(buffers, std::move(done));
}

}  // namespace client::sync::net_detail

namespace client::sync::net_detail {

void TlsStream::teardown(boost::beast::role_type role, DoneCompletion done) {
  using boost::beast::websocket::async_teardown;
  async_teardown(role, tls, std::move(done));
}

void TlsStream::lift_time_limit() { tls.next_layer().stream().lift_time_limit(); }

void TlsStream::cut() { tls.next_layer().stream().cut(); }

void TlsStream::close_socket() { tls.next_layer().stream().close_socket(); }

}  // namespace client::sync::net_detail
