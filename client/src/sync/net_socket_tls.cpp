// The room connection's WebSocket over TLS: the TLS settings, connecting and the TLS handshake.
// Its WebSocket operations are instantiated in net_socket_tls_*.cpp, one or two to a file.
#include "client/src/sync/net_socket_tls.hpp"

#include <openssl/ssl.h>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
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

boost::asio::awaitable<std::unique_ptr<Socket>> connect_tls(const Endpoints& endpoints, TlsClient& tls,
                                                            const std::string& host) {
  auto ex = co_await asio::this_coro::executor;
  auto socket = std::make_unique<WsSocket<TlsWs>>(ex, tls.context);
  auto& ws = socket->ws();
  beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(30));
  boost::system::error_code ec;
  co_await beast::get_lowest_layer(ws).async_connect(endpoints, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return nullptr;
  if (!SSL_set_tlsext_host_name(ws.next_layer().native_handle(), host.c_str())) co_return nullptr;
  ws.next_layer().set_verify_callback(asio::ssl::host_name_verification(host));
  co_await ws.next_layer().async_handshake(asio::ssl::stream_base::client,
                                           asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return nullptr;
  co_return socket;
}

}  // namespace client::sync::net_detail
