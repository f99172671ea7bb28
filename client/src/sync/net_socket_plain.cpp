// The room connection's WebSocket over plain TCP: connecting, and every WebSocket operation.
#include <boost/asio/this_coro.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>

#include "client/src/sync/net_socket_ws_ops.hpp"

namespace client::sync::net_detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
using PlainWs = beast::websocket::stream<beast::tcp_stream>;

template class WsSocket<PlainWs>;

boost::asio::awaitable<std::unique_ptr<Socket>> connect_plain(const Endpoints& endpoints) {
  auto ex = co_await asio::this_coro::executor;
  auto socket = std::make_unique<WsSocket<PlainWs>>(ex);
  auto& tcp = beast::get_lowest_layer(socket->ws());
  tcp.expires_after(std::chrono::seconds(30));
  boost::system::error_code ec;
  co_await tcp.async_connect(endpoints, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return nullptr;
  co_return socket;
}

}  // namespace client::sync::net_detail
