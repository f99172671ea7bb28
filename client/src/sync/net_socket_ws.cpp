// The Socket of the room connection: a WebSocket over a Transport, one type for plain TCP and TLS.
// Its coroutines await the WebSocket's operations, each compiled once with a plain completion
// handler in its own file (net_socket_ws_*.cpp), so that this file parses none of Beast's
// WebSocket and those files none of the coroutines' machinery.
#include "client/src/sync/net_socket.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <fmt/format.h>

#include "base/src/diag.hpp"
#include "client/src/sync/net_socket_ws_ops.hpp"
#include "shared/src/room_messages/frame_limit.hpp"

namespace client::sync::net_detail {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// Waits for the one operation that `start` starts with its completion handler, a
// Completion<Args...>; what it ended with.
template <class... Args, class Start>
asio::awaitable<error_code> wait_for(const asio::any_io_executor& executor, Start start) {
  error_code ec;
  auto token = asio::redirect_error(asio::use_awaitable, ec);
  co_await asio::async_initiate<decltype(token), void(Args...)>(
      [&](auto handler) { start(Completion<Args...>(std::move(handler), executor)); }, token);
  co_return ec;
}

class WsSocket final : public Socket {
 public:
  explicit WsSocket(Transport transport)
      : executor_(transport.get_executor()), ws_(make_ws_stream(std::move(transport))) {}

  asio::awaitable<bool> upgrade(const std::string& host_header, const std::string& target) override {
    const error_code ec = co_await wait_for<error_code>(
        executor_, [&](DoneCompletion done) { ws_upgrade(*ws_, host_header, target, std::move(done)); });
    co_return !ec;
  }

  asio::awaitable<Frame> read() override {
    const error_code ec = co_await wait_for<error_code, std::size_t>(
        executor_, [&](IoCompletion done) { ws_read(*ws_, std::move(done)); });
    if (ec) {
      if (ws_too_big(ec))
        base::diag_err("room", fmt::format("refused a message from the server larger than {} bytes, the most a "
                                           "room's message holds; the connection is closed",
                                           shared::room_messages::kMaxMessageBytes));
      co_return Frame{};
    }
    bool binary = false;
    const std::span<const uint8_t> bytes = ws_message(*ws_, binary);
    co_return Frame{true, binary, bytes};
  }

  asio::awaitable<bool> write(std::span<const uint8_t> bytes) override {
    const error_code ec = co_await wait_for<error_code, std::size_t>(
        executor_, [&](IoCompletion done) { ws_write(*ws_, bytes, std::move(done)); });
    co_return !ec;
  }

  asio::awaitable<bool> ping() override {
    const error_code ec =
        co_await wait_for<error_code>(executor_, [&](DoneCompletion done) { ws_ping(*ws_, std::move(done)); });
    co_return !ec;
  }

  asio::awaitable<void> close() override {
    co_await wait_for<error_code>(executor_, [&](DoneCompletion done) { ws_close(*ws_, std::move(done)); });
  }

  void cut() override { ws_cut(*ws_); }

 private:
  asio::any_io_executor executor_;
  WsStreamPtr ws_;
};

}  // namespace

std::unique_ptr<Socket> open_socket(Transport transport) { return std::make_unique<WsSocket>(std::move(transport)); }

}  // namespace client::sync::net_detail
