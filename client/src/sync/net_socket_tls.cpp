// The room connection over TLS: the TLS settings, connecting, the TLS handshake, and the stream's
// own reading, writing and teardown, compiled once for every WebSocket operation.
#include "client/src/sync/net_transport.hpp"

#include <openssl/ssl.h>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>

namespace client::sync::net_detail {

namespace asio = boost::asio;
namespace beast = boost::beast;

struct TlsClient {
  asio::ssl::context context{asio::ssl::context::tls_client};
};

std::shared_ptr<TlsClient> make_tls_client() {
  auto tls = std::make_shared<TlsClient>();
  tls->context.set_default_verify_paths();
  tls->context.set_verify_mode(asio::ssl::verify_peer);
  return tls;
}

namespace {

class TlsStream final : public TransportStream {
 public:
  TlsStream(const asio::any_io_executor& ex, asio::ssl::context& context) : tls(ex, context) {}

  void read_some(asio::mutable_buffer buffer, IoCompletion done) override {
    tls.async_read_some(buffer, std::move(done));
  }
  void write_some(const WriteBuffers& buffers, IoCompletion done) override {
    tls.async_write_some(buffers, std::move(done));
  }
  void teardown(beast::role_type role, DoneCompletion done) override {
    using beast::websocket::async_teardown;
    async_teardown(role, tls, std::move(done));
  }
  void lift_time_limit() override { beast::get_lowest_layer(tls).expires_never(); }
  void cut() override {
    boost::system::error_code ec;
    auto& socket = beast::get_lowest_layer(tls).socket();
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket.close(ec);
  }
  void close_socket() override { beast::get_lowest_layer(tls).close(); }

  beast::ssl_stream<beast::tcp_stream> tls;
};

}  // namespace

boost::asio::awaitable<std::unique_ptr<Socket>> connect_tls(const Endpoints& endpoints, TlsClient& tls,
                                                            const std::string& host) {
  auto ex = co_await asio::this_coro::executor;
  auto stream = std::make_unique<TlsStream>(ex, tls.context);
  auto& tcp = beast::get_lowest_layer(stream->tls);
  tcp.expires_after(std::chrono::seconds(30));
  boost::system::error_code ec;
  co_await tcp.async_connect(endpoints, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return nullptr;
  if (!SSL_set_tlsext_host_name(stream->tls.native_handle(), host.c_str())) co_return nullptr;
  stream->tls.set_verify_callback(asio::ssl::host_name_verification(host));
  co_await stream->tls.async_handshake(asio::ssl::stream_base::client, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return nullptr;
  co_return open_socket(Transport(ex, std::move(stream)));
}

}  // namespace client::sync::net_detail
