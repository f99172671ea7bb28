// The room server's connections: the TCP socket under the WebSocket, with its reads, writes and
// teardown; reading the upgrade request, before there is a WebSocket; and the coroutines that start
// each operation (the WebSocket's in websocket.cpp) and wait for its end.
#include <functional>
#include <utility>  // before Asio's awaitable header, which uses std::exchange without including it

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include "tests/support/room_server_socket.hpp"
#include "tests/support/room_server_socket_parts.hpp"

namespace tests::support {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

struct RoomWire {
  explicit RoomWire(tcp::socket s) : socket(std::move(s)) {}
  tcp::socket socket;
};

void read_some(RoomWire& wire, asio::mutable_buffer buffer, IoCompletion done) {
  wire.socket.async_read_some(buffer, std::move(done));
}

void write_some(RoomWire& wire, const WriteBuffers& buffers, IoCompletion done) {
  wire.socket.async_write_some(buffers, std::move(done));
}

void teardown(RoomWire& wire, boost::beast::role_type role, DoneCompletion done) {
  boost::beast::websocket::async_teardown(role, wire.socket, std::move(done));
}

void close_socket(RoomWire& wire) {
  error_code ec;
  wire.socket.close(ec);
}

RoomSocketParts::RoomSocketParts(std::unique_ptr<RoomWire> w, const asio::any_io_executor& executor)
    : wire(std::move(w)), transport(executor, *wire) {}
RoomSocketParts::~RoomSocketParts() = default;

RoomSocket::RoomSocket(tcp::socket socket) {
  const asio::any_io_executor executor = socket.get_executor();
  parts_ = std::make_unique<RoomSocketParts>(std::make_unique<RoomWire>(std::move(socket)), executor);
}
RoomSocket::~RoomSocket() = default;

void start_read_request(RoomSocketParts& parts, IoCompletion done) {
  boost::beast::http::async_read(parts.transport, parts.buffer, parts.request, std::move(done));
}

void RoomSocket::cut() {
  error_code ec;
  tcp::socket& socket = parts_->wire->socket;
  socket.shutdown(tcp::socket::shutdown_both, ec);
  socket.close(ec);
}

namespace {

// Starts the operation with a handler that resumes this coroutine when it ends; false when it
// failed. The handler runs on this coroutine's executor, as Asio's own coroutine handler does.
template <class Done>
asio::awaitable<bool> finish(const std::function<void(Done)>& start) {
  error_code ec;
  const asio::any_io_executor executor = co_await asio::this_coro::executor;
  auto token = asio::redirect_error(asio::use_awaitable, ec);
  co_await asio::async_initiate<decltype(token), void(error_code)>(
      [&](auto handler) {
        start(Done([h = std::move(handler)](error_code e, auto...) mutable { std::move(h)(e); }, executor));
      },
      token);
  co_return !ec;
}

}  // namespace

asio::awaitable<std::optional<std::string>> RoomSocket::read_request() {
  RoomSocketParts& p = *parts_;
  if (!co_await finish<IoCompletion>([&p](IoCompletion done) { start_read_request(p, std::move(done)); }))
    co_return std::nullopt;
  co_return std::string(p.request.target());
}

asio::awaitable<bool> RoomSocket::accept() {
  RoomSocketParts& p = *parts_;
  const bool accepted =
      co_await finish<DoneCompletion>([&p](DoneCompletion done) { start_accept(p, std::move(done)); });
  p.buffer.clear();
  co_return accepted;
}

asio::awaitable<std::optional<std::span<const uint8_t>>> RoomSocket::read() {
  RoomSocketParts& p = *parts_;
  if (!co_await finish<IoCompletion>([&p](IoCompletion done) { start_read(p, std::move(done)); }))
    co_return std::nullopt;
  const auto data = p.buffer.cdata();
  co_return std::span<const uint8_t>(static_cast<const uint8_t*>(data.data()), data.size());
}

asio::awaitable<bool> RoomSocket::write(std::span<const uint8_t> bytes) {
  RoomSocketParts& p = *parts_;
  // Both by reference, small enough for the function to hold without allocating.
  co_return co_await finish<IoCompletion>([&p, &bytes](IoCompletion done) { start_write(p, bytes, std::move(done)); });
}

}  // namespace tests::support
