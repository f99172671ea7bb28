// The exchange of messages over one open connection of the network thread: its reader and writer
// (net_exchange_read.cpp, net_exchange_write.cpp) run side by side.
#include "client/src/sync/net_exchange.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>

#include "client/src/sync/net_exchange_tasks.hpp"
#include "client/src/sync/net_socket.hpp"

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
