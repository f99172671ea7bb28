/*
 * Runs one connection's coroutine on an io_context of its own, so the calling thread blocks until
 * that coroutine ends or the deadline passes. A failed resolve, connect or upgrade ends it early
 * without a word; a failed write is still followed by the close.
 */
#include "client/src/sync/net_send_once.hpp"

#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "client/src/sync/net_socket.hpp"
#include "client/src/sync/net_thread.hpp"

namespace client::sync {

namespace asio = boost::asio;

namespace {

asio::awaitable<void> send_once(WsTarget t, std::vector<uint8_t> bytes) {
  const auto endpoints = co_await net_detail::resolve(t.host, t.port);
  if (!endpoints) co_return;
  // An IPv6 host contains colons, so it gets its brackets back before the port: ::1 and 80 give
  // [::1]:80.
  const std::string host_header =
      t.host.find(':') != std::string::npos ? "[" + t.host + "]:" + t.port : t.host + ":" + t.port;
  std::unique_ptr<net_detail::Socket> ws;
  std::shared_ptr<net_detail::TlsClient> tls;
  if (t.tls) {
    tls = net_detail::make_tls_client();
    ws = co_await net_detail::connect_tls(*endpoints, *tls, t.host);
  } else {
    ws = co_await net_detail::connect_plain(*endpoints);
  }
  if (!ws || !co_await ws->upgrade(host_header, t.target)) co_return;
  (void)co_await ws->write(bytes);
  co_await ws->close_without_code();
}

}  // namespace

void send_one_message(const std::string& address, const std::vector<uint8_t>& bytes,
                      std::chrono::milliseconds deadline) {
  const std::optional<WsTarget> target = parse_ws_address(address);
  if (!target) return;
  asio::io_context ioc(1);
  asio::co_spawn(ioc, send_once(*target, bytes), asio::detached);
  // Returns early when the coroutine finishes first; otherwise the coroutine is destroyed
  // unfinished with the context.
  ioc.run_for(deadline);
}

}  // namespace client::sync
