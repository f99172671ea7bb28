// The writer of one connection's exchange: what the UI queued goes out, with a ping every so
// often.
#include "client/src/sync/net_exchange_tasks.hpp"

#include <boost/asio/steady_timer.hpp>
#include <chrono>

#include "client/src/sync/net_socket.hpp"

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
