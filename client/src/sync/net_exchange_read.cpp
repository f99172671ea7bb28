// The reader of one connection's exchange: what arrives goes to the UI.
#include "client/src/sync/net_exchange_tasks.hpp"

#include "client/src/sync/net_socket.hpp"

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
      if (decoded && x.s.in_tx.send(std::move(*decoded))) repaint(x.s);
    }
  }
}

}  // namespace client::sync::net_detail
