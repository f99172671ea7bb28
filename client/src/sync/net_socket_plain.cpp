// The room connection's WebSocket over plain TCP: connecting. Its WebSocket operations are
// instantiated in net_socket_plain_*.cpp, a few to a file.
#include "client/src/sync/net_socket_plain.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>

namespace client::sync::net_detail {

namespace asio = boost::asio;
namespace beast = boost::beast;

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
