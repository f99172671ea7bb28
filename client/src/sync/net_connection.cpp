// The network thread's connection loop: resolving the room's address, connecting, the exchange over
// each connection and the waits between attempts; and the thread's run, its own Asio context and
// the writer's wake timer, with the loop spawned on them until the room connection ends.
#include "client/src/sync/net_socket.hpp"
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include "client/src/sync/net_connection.hpp"
#include <deque>
#include "client/src/sync/net_exchange.hpp"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <mutex>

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

namespace client::sync {

namespace asio = boost::asio;
namespace rm = shared::room_messages;
using boost::system::error_code;

namespace {

using net_detail::Shared;
using net_detail::repaint;

// Connects, sends the first message and runs the exchange; false when the connection failed.
asio::awaitable<bool> connect_and_run(Shared& s, const WsTarget& t, const rm::Bytes& first, asio::steady_timer& wake,
                                      std::deque<rm::MessagePayload>& unsent, net_detail::TlsClient* tls) {
  const std::optional<net_detail::Endpoints> endpoints = co_await net_detail::resolve(t.host, t.port);
  if (!endpoints) co_return false;
  const std::string host_header =
      t.host.find(':') != std::string::npos ? "[" + t.host + "]:" + t.port : t.host + ":" + t.port;
  std::unique_ptr<net_detail::Socket> ws;
  if (t.tls)
    ws = co_await net_detail::connect_tls(*endpoints, *tls, t.host);
  else
    ws = co_await net_detail::connect_plain(*endpoints);
  if (!ws) co_return false;
  if (!co_await ws->upgrade(host_header, t.target)) co_return false;
  (void)co_await ws->write(first);  // outcome ignored
  s.handle.connected->store(true);
  s.handle.connects->fetch_add(1);
  s.waker->exchanging(true);
  repaint(s);
  co_await net_detail::exchange(*ws, s, wake, unsent);
  s.waker->exchanging(false);
  s.handle.connected->store(false);
  repaint(s);
  co_return true;
}

bool reconnects(const rm::MessagePayload& first) {
  return std::holds_alternative<rm::InitRoom>(first) || std::holds_alternative<rm::JoinRoom>(first);
}

}  // namespace

asio::awaitable<void> net_detail::connection_loop(Shared& s, asio::steady_timer& wake) {
  auto ex = co_await asio::this_coro::executor;
  const bool again = reconnects(s.first);
  const rm::Bytes first = rm::encode_message(s.first);
  const std::optional<WsTarget> target = parse_ws_address(s.address);
  std::shared_ptr<net_detail::TlsClient> tls;
  if (target && target->tls) tls = net_detail::make_tls_client();
  std::deque<rm::MessagePayload> unsent;
  auto wait = s.timing.first_wait;
  asio::steady_timer backoff(ex);
  while (true) {
    if (s.handle.shutdown->load()) co_return;
    bool came_up = false;
    if (target) came_up = co_await connect_and_run(s, *target, first, wake, unsent, tls.get());
    if (came_up) wait = s.timing.first_wait;
    if (!again || !s.in_tx.connected() || s.handle.shutdown->load()) co_return;
    backoff.expires_after(wait);
    co_await net_detail::wait_on(backoff);
    wait = std::min(wait * 2, s.timing.longest_wait);
  }
}

asio::awaitable<void> net_detail::wait_on(asio::steady_timer& timer) {
  error_code ec;
  co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
}

}  // namespace client::sync

namespace client::sync {

namespace asio = boost::asio;

void net_detail::run_thread(std::shared_ptr<Shared> s) {
  const std::shared_ptr<Waker> waker = s->waker;
  {
    asio::io_context ioc(1);
    asio::steady_timer wake(ioc);
    {
      std::lock_guard<std::mutex> lock(waker->mutex);
      waker->wake_fn = [ex = ioc.get_executor(), t = &wake] { asio::post(ex, [t] { t->cancel(); }); };
      waker->stop_fn = [&ioc] { ioc.stop(); };
    }
    asio::co_spawn(ioc, connection_loop(*s, wake), asio::detached);
    ioc.run();
    std::lock_guard<std::mutex> lock(waker->mutex);
    waker->wake_fn = nullptr;
    waker->stop_fn = nullptr;
  }
  // The run and all it held (sockets, the thread's ends of the channels, its settings) are given
  // back before the thread says it has ended: joining it after that waits for nothing.
  s.reset();
  {
    std::lock_guard<std::mutex> lock(waker->mutex);
    waker->ended = true;
  }
  waker->ended_cv.notify_all();
}

}  // namespace client::sync
