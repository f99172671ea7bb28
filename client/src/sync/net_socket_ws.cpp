// The Socket of the room connection: a WebSocket over a Transport, one type for plain TCP and TLS.
// Its coroutines await the WebSocket's operations, each compiled once with a plain completion
// handler in its own file (net_socket_ws_*.cpp), so that this file parses none of Beast's
// WebSocket and those files none of the coroutines' machinery.
#include "client/src/sync/net_socket.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "client/src/sync/net_socket_ws_ops.hpp"

namespace client::sync::net_detail {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

class WsSocket final : public Socket {
 public:
  explicit WsSocket(Transport transport)
      : executor_(transport.get_executor()), ws_(make_ws_stream(std::move(transport))) {}

  asio::awaitable<bool> upgrade(const std::string& host_header, const std::string& target) override {
    error_code ec;
    auto token = asio::redirect_error(asio::use_awaitable, ec);
    co_await asio::async_initiate<decltype(token), void(error_code)>(
        [&](auto handler) { ws_upgrade(*ws_, host_header, target, DoneCompletion(std::move(handler), executor_)); },
        token);
    co_return !ec;
  }

  asio::awaitable<Frame> read() override {
    error_code ec;
    auto token = asio::redirect_error(asio::use_awaitable, ec);
    co_await asio::async_initiate<decltype(token), void(error_code, std::size_t)>(
        [&](auto handler) { ws_read(*ws_, IoCompletion(std::move(handler), executor_)); }, token);
    if (ec) co_return Frame{};
    bool binary = false;
    const std::span<const uint8_t> bytes = ws_message(*ws_, binary);
    co_return Frame{true, binary, bytes};
  }

  asio::awaitable<bool> write(std::span<const uint8_t> bytes) override {
    error_code ec;
    auto token = asio::redirect_error(asio::use_awaitable, ec);
    co_await asio::async_initiate<decltype(token), void(error_code, std::size_t)>(
        [&](auto handler) { ws_write(*ws_, bytes, IoCompletion(std::move(handler), executor_)); }, token);
    co_return !ec;
  }

  asio::awaitable<bool> ping() override {
    error_code ec;
    auto token = asio::redirect_error(asio::use_awaitable, ec);
    co_await asio::async_initiate<decltype(token), void(error_code)>(
        [&](auto handler) { ws_ping(*ws_, DoneCompletion(std::move(handler), executor_)); }, token);
    co_return !ec;
  }

  asio::awaitable<void> close() override {
    error_code ec;
    auto token = asio::redirect_error(asio::use_awaitable, ec);
    co_await asio::async_initiate<decltype(token), void(error_code)>(
        [&](auto handler) { ws_close(*ws_, DoneCompletion(std::move(handler), executor_)); }, token);
  }

  void cut() override { ws_cut(*ws_); }

 private:
  asio::any_io_executor executor_;
  WsStreamPtr ws_;
};

}  // namespace

std::unique_ptr<Socket> open_socket(Transport transport) { return std::make_unique<WsSocket>(std::move(transport)); }

}  // namespace client::sync::net_detail
