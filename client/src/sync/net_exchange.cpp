// The exchange of messages over one open connection of the network thread.
#include "client/src/sync/net_exchange.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>

#include "client/src/sync/net_socket.hpp"

namespace client::sync::net_detail {

namespace asio = boost::asio;
namespace rm = shared::room_messages;
using boost::system::error_code;

namespace {

// One connection's exchange over an open WebSocket of either kind.
class Exchange {
 public:
  Exchange(Socket& ws, Shared& s, asio::steady_timer& wake, std::deque<rm::MessagePayload>& unsent)
      : ws_(ws), s_(s), wake_(wake), unsent_(unsent) {}

  // Runs reader and writer side by side; returns when either has ended.
  asio::awaitable<void> run() {
    auto ex = co_await asio::this_coro::executor;
    asio::steady_timer done(ex, asio::steady_timer::time_point::max());
    done_ = &done;
    asio::co_spawn(ex, reader(), [this](std::exception_ptr) { task_ended(); });
    asio::co_spawn(ex, writer(), [this](std::exception_ptr) { task_ended(); });
    error_code ec;
    while (ended_ < 2) co_await done.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    done_ = nullptr;
  }

 private:
  void task_ended() {
    if (++ended_ == 1) {
      stopping_ = true;
      ws_.cut();
      wake_.cancel();
    }
    if (done_) done_->cancel();
  }

  asio::awaitable<void> reader() {
    while (!stopping_) {
      const Frame frame = co_await ws_.read();
      if (!frame.ok) co_return;
      if (frame.binary) {
        auto decoded = rm::decode_message(frame.bytes);
        // Once the UI has gone what arrives is dropped, but reading goes on: ending the exchange
        // here would close the socket under the writer while it still sends what was queued.
        if (decoded && s_.in_tx.send(std::move(*decoded))) repaint(s_);
      }
    }
  }

  asio::awaitable<void> writer() {
    auto next_ping = std::chrono::steady_clock::now();
    while (!stopping_) {
      // Messages kept from a failed send go first, then the queue in order.
      while (!stopping_) {
        if (unsent_.empty()) {
          auto got = s_.out_rx.try_recv();
          // Everything queued has gone out and the UI has let go (or its owner is going): the
          // room is told the connection closes and reads every frame before that, where a bare
          // close of the socket could reset the connection and lose the last messages.
          if (got.is_disconnected() || (!got && s_.handle.shutdown->load())) {
            co_await ws_.close();
            co_return;
          }
          if (!got) break;
          unsent_.push_back(std::move(*got));
        }
        const rm::Bytes bytes = rm::encode_message(unsent_.front());
        if (!co_await ws_.write(bytes)) co_return;  // kept for the next connection
        unsent_.pop_front();
      }
      if (stopping_) co_return;
      if (std::chrono::steady_clock::now() >= next_ping) {
        if (!co_await ws_.ping()) co_return;
        next_ping += s_.timing.ping_every;
        continue;
      }
      wake_.expires_at(next_ping);
      error_code ec;
      co_await wake_.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
  }

  Socket& ws_;
  Shared& s_;
  asio::steady_timer& wake_;
  std::deque<rm::MessagePayload>& unsent_;
  asio::steady_timer* done_ = nullptr;
  int ended_ = 0;
  bool stopping_ = false;
};

}  // namespace

asio::awaitable<void> exchange(Socket& ws, Shared& s, asio::steady_timer& wake, std::deque<MessagePayload>& unsent) {
  Exchange both(ws, s, wake, unsent);
  co_await both.run();
}

}  // namespace client::sync::net_detail
