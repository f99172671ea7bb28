// The Socket of the room connection: a WebSocket over a Transport, one type for plain TCP and TLS.
// Beast's WebSocket stream is driven by plain operations, each taking a completion handler of one
// type (net_socket_ws_ops.hpp), and the Socket's coroutines await them.
#include "client/src/sync/net_socket.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <fmt/format.h>

#include "base/src/diag.hpp"
#include "client/src/sync/net_socket_ws_ops.hpp"
#include "shared/src/room_messages/frame_limit.hpp"

namespace client::sync::net_detail {

namespace asio = boost::asio;
using boost::system::error_code;

struct WsStream {
  explicit WsStream(Transport transport);

  // Messages are never compressed: the client does not offer it, so the code for it is left out.
  boost::beast::websocket::stream<Transport, false> ws;
  // Holds the last message until the next read; the spans from ws_message point into it.
  boost::beast::flat_buffer buffer;
};

WsStream::WsStream(Transport transport) : ws(std::move(transport)) {}

WsStreamPtr make_ws_stream(Transport transport) { return WsStreamPtr(new WsStream(std::move(transport))); }

// Defined where WsStream is complete, so holders of a WsStreamPtr need only its declaration.
void WsStreamFree::operator()(WsStream* ws) const { delete ws; }

// Goes past the WebSocket layer to the stream below, so no close frame is sent.
void ws_cut(WsStream& ws) { ws.ws.next_layer().stream().cut(); }

void ws_close(WsStream& ws, DoneCompletion done, bool with_code) {
  namespace websocket = boost::beast::websocket;
  // Beast sends an empty close frame for close_code::none, and status 1000 for normal.
  ws.ws.async_close(with_code ? websocket::close_code::normal : websocket::close_code::none, std::move(done));
}

void ws_upgrade(WsStream& ws, const std::string& host_header, const std::string& target, DoneCompletion done) {
  namespace websocket = boost::beast::websocket;
  // From here the WebSocket's own timeouts take over; the connect limit left in place would break
  // off a healthy connection.
  ws.ws.next_layer().stream().lift_time_limit();
  ws.ws.binary(true);
  // A longer message fails the read with message_too_big, which ws_too_big recognises.
  ws.ws.read_message_max(shared::room_messages::kMaxMessageBytes);
  // 128 << 10 is 131072 bytes. A client has to mask what it sends, and Beast does so piece by
  // piece through this buffer.
  ws.ws.write_buffer_bytes(std::size_t{128} << 10);
  // Set before the handshake because these limits cover the handshake itself, and later the
  // closing one.
  ws.ws.set_option(websocket::stream_base::timeout::suggested(boost::beast::role_type::client));
  ws.ws.async_handshake(host_header, target, std::move(done));
}

void ws_read(WsStream& ws, IoCompletion done) {
  // async_read appends to the buffer. Without this, a message of 20 bytes after one of 100 would
  // come out as 120 bytes.
  ws.buffer.consume(ws.buffer.size());
  ws.ws.async_read(ws.buffer, std::move(done));
}

bool ws_too_big(const boost::system::error_code& ec) { return ec == boost::beast::websocket::error::message_too_big; }

std::span<const uint8_t> ws_message(WsStream& ws, bool& binary) {
  binary = ws.ws.got_binary();
  const auto data = ws.buffer.cdata();
  // A flat_buffer keeps its content in one contiguous piece, so a single span covers the whole
  // message.
  return {static_cast<const uint8_t*>(data.data()), data.size()};
}

// The bytes are not copied here: the caller keeps them alive until `done` has run.
void ws_write(WsStream& ws, std::span<const uint8_t> bytes, IoCompletion done) {
  ws.ws.async_write(boost::asio::buffer(bytes.data(), bytes.size()), std::move(done));
}

void ws_ping(WsStream& ws, DoneCompletion done) { ws.ws.async_ping({}, std::move(done)); }

namespace {

// Waits for the one operation that `start` starts with its completion handler, a
// Completion<Args...>; what it ended with.
template <class... Args, class Start>
asio::awaitable<error_code> wait_for(const asio::any_io_executor& executor, Start start) {
  // Filled in by redirect_error, so a failed operation returns its error here instead of throwing;
  // a byte count, where there is one, is dropped.
  error_code ec;
  auto token = asio::redirect_error(asio::use_awaitable, ec);
  // Wraps the coroutine's own handler in a Completion, which gives the ws_ operations one handler
  // type whatever awaits them. `start` is captured by reference and stays alive in this suspended
  // coroutine.
  co_await asio::async_initiate<decltype(token), void(Args...)>(
      [&](auto handler) { start(Completion<Args...>(std::move(handler), executor)); }, token);
  co_return ec;
}

// Turns each callback operation into a coroutine through wait_for. Beast allows a read and a write
// to be under way together, but not two of the same kind, so a caller awaits each write before
// starting the next.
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
    // Every error ends the connection for the caller, an ordinary close by the peer included; only
    // the oversized message is reported.
    if (ec) {
      if (ws_too_big(ec))
        base::diag_err("room", fmt::format("refused a message from the server larger than {} bytes, the most a "
                                           "room's message holds; the connection is closed",
                                           shared::room_messages::kMaxMessageBytes));
      co_return Frame{};
    }
    bool binary = false;
    const std::span<const uint8_t> bytes = ws_message(*ws_, binary);
    // The bytes still belong to the stream's buffer, so the caller has to use or copy them before
    // it reads again.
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
    // The result is dropped: the connection is finished whether or not the peer answered.
    co_await wait_for<error_code>(executor_, [&](DoneCompletion done) { ws_close(*ws_, std::move(done)); });
  }

  asio::awaitable<void> close_without_code() override {
    co_await wait_for<error_code>(executor_, [&](DoneCompletion done) { ws_close(*ws_, std::move(done), false); });
  }

  void cut() override { ws_cut(*ws_); }

 private:
  // Declared before ws_ because members are initialised in this order: the executor has to be
  // taken from the transport before the transport is moved into the stream.
  asio::any_io_executor executor_;
  WsStreamPtr ws_;
};

}  // namespace

std::unique_ptr<Socket> open_socket(Transport transport) { return std::make_unique<WsSocket>(std::move(transport)); }

}  // namespace client::sync::net_detail
