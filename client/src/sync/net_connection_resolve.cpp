// The network thread's connection loop: resolving the room's address, compiled apart from the
// loop (net_connection.cpp).
#include "client/src/sync/net_socket.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace client::sync::net_detail {

namespace asio = boost::asio;

boost::asio::awaitable<std::optional<Endpoints>> resolve(const std::string& host, const std::string& port) {
  auto ex = co_await asio::this_coro::executor;
  boost::system::error_code ec;
  asio::ip::tcp::resolver resolver(ex);
  auto endpoints = co_await resolver.async_resolve(host, port, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return std::nullopt;
  co_return endpoints;
}

}  // namespace client::sync::net_detail
