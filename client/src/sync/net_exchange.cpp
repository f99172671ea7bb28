// The exchange of messages over one open connection of the network thread: its reader, which hands
// what arrives to the UI, and its writer, which sends what the UI queued with a ping every so
// often, run side by side.
#include "client/src/sync/net_exchange.hpp"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include "client/src/sync/net_exchange_tasks.hpp"
#include "client/src/sync/net_socket.hpp"
#include <chrono>

namespace client::sync::net_detail {

namespace asio = boost::asio;
namespace rm = shared::room_messages;

namespace {

// One connection's exchange over an open WebSocket of either kind.
class Exchange {
 public:
  Exchange(Socket& ws, Shared& s, asio::steady_timer& wake, std::deque<rm::MessagePayload>& unsent)
      : x_{ws, s, wake, unsent} {}

  // Runs reader and writer side by side; returns when either has ended.
  asio::awaitable<void> run() {
    auto ex = co_await asio::this_coro::executor;
    asio::steady_timer done(ex, asio::steady_timer::time_point::max());
    done_ = &done;
    asio::co_spawn(ex, read_frames(x_), [this](std::exception_ptr) { task_ended(); });
    asio::co_spawn(ex, write_frames(x_), [this](std::exception_ptr) { task_ended(); });
    while (ended_ < 2) co_await wait_on(done);
    done_ = nullptr;
  }

 private:
  void task_ended() {
    if (++ended_ == 1) {
      x_.stopping = true;
      x_.ws.cut();
      x_.wake.cancel();
    }
    if (done_) done_->cancel();
  }

  ExchangeState x_;
  asio::steady_timer* done_ = nullptr;
  int ended_ = 0;
};

}  // namespace

asio::awaitable<void> exchange(Socket& ws, Shared& s, asio::steady_timer& wake, std::deque<MessagePayload>& unsent) {
  Exchange both(ws, s, wake, unsent);
  co_await both.run();
}

}  // namespace client::sync::net_detail

namespace client::sync::net_detail {

namespace rm = shared::room_messages;

boost::asio::awaitable<void> read_frames(ExchangeState& x) {
  while (!x.stopping) {
    const Frame frame = co_await x.ws.read();
    if (!frame.ok) co_return;
    if (frame.binary) {
      auto decoded = rm::decode_message(frame.bytes);
      // Once the UI has gone what arrives is dropped, but reading goes on: ending the exchange
      // here would close the socket under the writer while it still sends what was queued.
      if (decoded && x.s.in_tx.send(read_arrival(std::move(*decoded)))) repaint(x.s);
    }
  }
}

}  // namespace client::sync::net_detail

namespace client::sync::net_detail {

namespace rm = shared::room_messages;

boost::asio::awaitable<void> write_frames(ExchangeState& x) {
  auto next_ping = std::chrono::steady_clock::now();
  while (!x.stopping) {
    // Messages kept from a failed send go first, then the queue in order.
    while (!x.stopping) {
      if (x.unsent.empty()) {
        auto got = x.s.out_rx.try_recv();
        // Everything queued has gone out and the UI has let go (or its owner is going): the
        // room is told the connection closes and reads every frame before that, where a bare
        // close of the socket could reset the connection and lose the last messages.
        if (got.is_disconnected() || (!got && x.s.handle.shutdown->load())) {
          co_await x.ws.close();
          co_return;
        }
        if (!got) break;
        x.unsent.push_back(std::move(*got));
      }
      const rm::Bytes bytes = rm::encode_message(x.unsent.front());
      if (!co_await x.ws.write(bytes)) co_return;  // kept for the next connection
      x.unsent.pop_front();
    }
    if (x.stopping) co_return;
    if (std::chrono::steady_clock::now() >= next_ping) {
      if (!co_await x.ws.ping()) co_return;
      next_ping += x.s.timing.ping_every;
      continue;
    }
    x.wake.expires_at(next_ping);
    co_await wait_on(x.wake);
  }
}

}  // namespace client::sync::net_detail
