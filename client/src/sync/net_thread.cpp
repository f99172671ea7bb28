// The network thread: reading addresses, starting the thread and ending it. What runs on it, the
// connection loop, is in net_connection.cpp, the exchange of messages over a connection in
// net_exchange.cpp, and the WebSocket operations in net_socket_*.cpp.
#include "client/src/sync/net_thread.hpp"

#include <openssl/ssl.h>

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "base/src/workers.hpp"
#include "client/src/sync/net_shared.hpp"
#include "shared/src/platform/platform.hpp"

namespace client::sync {

namespace asio = boost::asio;
namespace rm = shared::room_messages;
using boost::system::error_code;

std::optional<WsTarget> parse_ws_address(std::string_view address) {
  WsTarget t;
  if (address.substr(0, 6) == "wss://") {
    t.tls = true;
    address.remove_prefix(6);
  } else if (address.substr(0, 5) == "ws://") {
    address.remove_prefix(5);
  } else {
    return std::nullopt;
  }
  const auto end = address.find_first_of("/?#");
  std::string_view authority = address.substr(0, end);
  std::string_view rest = end == std::string_view::npos ? std::string_view{} : address.substr(end);
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  std::string_view port;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    t.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else {
    const auto colon = authority.rfind(':');
    t.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  if (t.host.empty()) return std::nullopt;
  for (char c : port)
    if (c < '0' || c > '9') return std::nullopt;
  t.port = port.empty() ? (t.tls ? "443" : "80") : std::string(port);
  if (rest.empty() || rest.front() == '?')
    t.target = "/" + std::string(rest);
  else
    t.target = std::string(rest);
  return t;
}

bool may_carry_token(std::string_view address) {
  auto t = parse_ws_address(address);
  if (!t) return false;
  if (t->tls) return true;
  if (t->host == "localhost" || t->host == "::1") return true;
  error_code ec;
  const auto ip = asio::ip::make_address(t->host, ec);
  return !ec && ip.is_loopback();
}

namespace {

// A token over plain ws:// to another machine could be read on the way: it is left out.
rm::MessagePayload without_exposed_token(rm::MessagePayload first, const std::string& address) {
  if (may_carry_token(address)) return first;
  std::visit(
      [](auto& m) {
        if constexpr (requires { m.auth_token; }) m.auth_token.reset();
      },
      first);
  return first;
}

}  // namespace

void net_detail::Running::ask_to_end() {
  if (!thread_.joinable()) return;
  shutdown_->store(true);
  waker_->wake();
}

void net_detail::Running::cut_short_after(std::chrono::steady_clock::time_point grace,
                                          std::chrono::steady_clock::time_point limit) {
  if (!thread_.joinable()) return;
  std::unique_lock<std::mutex> lock(waker_->mutex);
  const auto ended = [&] { return waker_->ended; };
  // A connection that is up by the end of the grace is given time to send what is queued and
  // close; the grace alone could run out between the connection coming up and the send.
  if (!waker_->ended_cv.wait_until(lock, grace, ended) && waker_->in_exchange)
    waker_->ended_cv.wait_until(lock, limit, ended);
  if (!waker_->ended && waker_->stop_fn) waker_->stop_fn();
}

bool net_detail::Running::ended() const {
  std::lock_guard<std::mutex> lock(waker_->mutex);
  return waker_->ended;
}

net_detail::Running::~Running() {
  ask_to_end();
  const auto grace = std::chrono::steady_clock::now() + kEndingGrace;
  cut_short_after(grace, grace + kClosingLimit);
  join();
}

namespace {

// The threads let go and not yet joined. Made after the TLS library has set itself up, so that it
// goes before the library's own clean-up at the program's end: a thread still closing a secure
// connection then is ended while the library it uses is whole.
struct LetGoThreads {
  std::mutex mutex;
  std::vector<std::unique_ptr<net_detail::Running>> threads;

  // Joins those that have ended; the caller holds the lock.
  void reap() {
    std::erase_if(threads, [](const std::unique_ptr<net_detail::Running>& t) {
      if (!t->ended()) return false;
      t->join();
      return true;
    });
  }
  // Every one still running asked to end and given its time, all together, so that the
  // program's end waits no longer for many than for one; then each joined.
  void end_all() {
    std::vector<std::unique_ptr<net_detail::Running>> ending;
    {
      std::lock_guard<std::mutex> lock(mutex);
      ending.swap(threads);
    }
    for (auto& t : ending) t->ask_to_end();
    const auto grace = std::chrono::steady_clock::now() + net_detail::kEndingGrace;
    for (auto& t : ending) t->cut_short_after(grace, grace + net_detail::kClosingLimit);
    for (auto& t : ending) t->join();
  }
  ~LetGoThreads() { end_all(); }
};

LetGoThreads& let_go_threads() {
  static const bool tls_ready = [] { return OPENSSL_init_ssl(0, nullptr) == 1; }();
  (void)tls_ready;
  static LetGoThreads threads;
  return threads;
}

}  // namespace

void let_go(std::unique_ptr<net_detail::Running> thread) {
  if (!thread) return;
  LetGoThreads& all = let_go_threads();
  std::lock_guard<std::mutex> lock(all.mutex);
  all.reap();
  all.threads.push_back(std::move(thread));
}

void let_go(NetThread thread) {
  thread.tx = NetSender();
  thread.rx = base::Receiver<Arrival>();
  let_go(std::move(thread.running));
}

void end_let_go_threads() { let_go_threads().end_all(); }

NetSender::NetSender(base::Sender<MessagePayload> tx, std::shared_ptr<net_detail::Waker> waker)
    : tx_(std::move(tx)), waker_(std::move(waker)) {}
NetSender::NetSender(const NetSender&) = default;
NetSender::NetSender(NetSender&&) noexcept = default;
NetSender& NetSender::operator=(const NetSender&) = default;
NetSender& NetSender::operator=(NetSender&&) noexcept = default;

NetSender::~NetSender() {
  tx_ = base::Sender<MessagePayload>();
  if (waker_) waker_->wake();
}

bool NetSender::send(MessagePayload message) const {
  const bool ok = tx_.send(std::move(message));
  if (ok && waker_) waker_->wake();
  return ok;
}

Arrival read_arrival(MessagePayload message) {
  Arrival a(std::move(message));
  if (const auto* s = std::get_if<rm::AuditionState>(&a.message))
    a.audition = shared::audition_room::read_peer_state(s->state_json, s->sender);
  return a;
}

NetThread spawn_network_thread(std::string address, MessagePayload first, std::function<void()> repaint_fn,
                               NetTiming timing) {
  if (std::holds_alternative<rm::JoinRoom>(first)) address = shared::platform::request_deferred_markups(address);
  auto [out_tx, out_rx] = base::channel<MessagePayload>();
  auto [in_tx, in_rx] = base::channel<Arrival>();
  auto s = std::make_shared<net_detail::Shared>();
  s->first = without_exposed_token(std::move(first), address);
  s->address = std::move(address);
  s->repaint = std::move(repaint_fn);
  s->timing = timing;
  s->out_rx = std::move(out_rx);
  s->in_tx = std::move(in_tx);
  s->waker = std::make_shared<net_detail::Waker>();
  auto waker = s->waker;
  auto shutdown = s->handle.shutdown;
  NetThread result{nullptr, NetSender(std::move(out_tx), s->waker), std::move(in_rx), s->handle};
  // Ready before the thread can set the TLS library up (see LetGoThreads).
  (void)let_go_threads();
  try {
    result.running = std::make_unique<net_detail::Running>(std::thread(net_detail::run_thread, std::move(s)), std::move(waker),
                                                           std::move(shutdown));
  } catch (const std::system_error&) {
    base::thread_start_failed();
  }
  return result;
}

}  // namespace client::sync
