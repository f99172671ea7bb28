#pragma once
// What a RoomSocket holds, for the files of its operations (room_server_socket/): the byte stream
// its WebSocket runs over, the upgrade request and the buffer it was read into, and the WebSocket,
// made on accepting (room_server_socket_ws.hpp). Each operation starts its one Beast operation
// with a handler of one plain type (Completion), which the coroutines of socket.cpp wait on, over
// a stream whose reads and writes are in socket.cpp, on the TCP socket.
#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/system/error_code.hpp>

#include "client/src/sync/net_completion.hpp"

namespace tests::support {

using client::sync::net_detail::Completion;
using client::sync::net_detail::DoneCompletion;
using client::sync::net_detail::first_buffer;
using client::sync::net_detail::first_buffers;
using client::sync::net_detail::IoCompletion;

// Up to sixteen buffers of one write, empty ones after those in use: as many as an upgrade's answer
// or a frame is written from, in one call. The socket may write fewer bytes than they hold, as any
// partial write may.
using WriteBuffers = std::array<boost::asio::const_buffer, 16>;

// The TCP socket of one connection, and its operations (socket.cpp).
struct RoomWire;
void read_some(RoomWire& wire, boost::asio::mutable_buffer buffer, IoCompletion done);
void write_some(RoomWire& wire, const WriteBuffers& buffers, IoCompletion done);
// Ends the connection as a WebSocket does after its closing handshake.
void teardown(RoomWire& wire, boost::beast::role_type role, DoneCompletion done);
void close_socket(RoomWire& wire);

// The stream a WebSocket runs over, on the socket: reads and writes some bytes at a time, with any
// completion token.
class RoomTransport {
 public:
  using executor_type = boost::asio::any_io_executor;
  using lowest_layer_type = RoomTransport;

  RoomTransport(executor_type executor, RoomWire& wire) : executor_(std::move(executor)), wire_(&wire) {}

  executor_type get_executor() const noexcept { return executor_; }
  RoomTransport& lowest_layer() { return *this; }
  RoomWire& wire() { return *wire_; }

  // Reads into the first non-empty buffer of `buffers`.
  template <class MutableBufferSequence, class ReadToken>
  auto async_read_some(const MutableBufferSequence& buffers, ReadToken&& token) {
    const boost::asio::mutable_buffer first = first_buffer(buffers);
    return boost::asio::async_initiate<ReadToken, void(boost::system::error_code, std::size_t)>(Read{this}, token,
                                                                                                first);
  }

  // Writes from the first sixteen buffers of `buffers`.
  template <class ConstBufferSequence, class WriteToken>
  auto async_write_some(const ConstBufferSequence& buffers, WriteToken&& token) {
    const WriteBuffers taken = first_buffers<std::tuple_size_v<WriteBuffers>>(buffers);
    return boost::asio::async_initiate<WriteToken, void(boost::system::error_code, std::size_t)>(Write{this}, token,
                                                                                                 taken);
  }

 private:
  struct Read {
    RoomTransport* self;
    template <class Handler>
    void operator()(Handler&& handler, boost::asio::mutable_buffer buffer) const {
      read_some(*self->wire_, buffer, IoCompletion(std::forward<Handler>(handler), self->executor_));
    }
  };
  struct Write {
    RoomTransport* self;
    template <class Handler>
    void operator()(Handler&& handler, const WriteBuffers& buffers) const {
      write_some(*self->wire_, buffers, IoCompletion(std::forward<Handler>(handler), self->executor_));
    }
  };

  executor_type executor_;
  RoomWire* wire_;
};

// Found by the WebSocket when it ends the connection.
template <class TeardownHandler>
void async_teardown(boost::beast::role_type role, RoomTransport& transport, TeardownHandler&& handler) {
  teardown(transport.wire(), role, DoneCompletion(std::forward<TeardownHandler>(handler), transport.get_executor()));
}

// Found by the WebSocket when its peer does not answer in time (it sets no time limits here).
inline void beast_close_socket(RoomTransport& transport) { close_socket(transport.wire()); }

// The WebSocket, made on accepting (room_server_socket_ws.hpp); freed by accept.cpp.
struct RoomWebSocket;
struct RoomWebSocketFree {
  void operator()(RoomWebSocket* ws) const;
};

struct RoomSocketParts {
  RoomSocketParts(std::unique_ptr<RoomWire> wire, const boost::asio::any_io_executor& executor);
  ~RoomSocketParts();

  // The socket first, so that it is destroyed after the WebSocket over it.
  std::unique_ptr<RoomWire> wire;
  RoomTransport transport;
  boost::beast::http::request<boost::beast::http::string_body> request;
  boost::beast::flat_buffer buffer;
  std::unique_ptr<RoomWebSocket, RoomWebSocketFree> ws;
};

// Each starts one operation, which ends with `done` (socket.cpp, accept.cpp, read.cpp, write.cpp).
void start_read_request(RoomSocketParts& parts, IoCompletion done);
void start_accept(RoomSocketParts& parts, DoneCompletion done);
void start_read(RoomSocketParts& parts, IoCompletion done);
void start_write(RoomSocketParts& parts, std::span<const uint8_t> bytes, IoCompletion done);

}  // namespace tests::support
