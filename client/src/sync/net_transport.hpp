#pragma once
// The byte stream under the room connection's WebSocket, plain TCP or TLS, behind one type. The
// WebSocket operations run over it for both kinds, and each kind has its own reading, writing and
// teardown (net_socket_plain.cpp, net_socket_tls.cpp). TLS itself runs over the plain TCP stream
// through this type.
#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/system/error_code.hpp>

#include "client/src/sync/net_completion.hpp"

namespace client::sync::net_detail {

// Up to eight buffers of one write; the stream may write fewer bytes than they hold, as any
// partial write may.
using WriteBuffers = std::array<boost::asio::const_buffer, 8>;

// One kind of stream: its own operations.
class TransportStream {
 public:
  virtual ~TransportStream() = default;
  virtual void read_some(boost::asio::mutable_buffer buffer, IoCompletion done) = 0;
  virtual void write_some(const WriteBuffers& buffers, IoCompletion done) = 0;
  // Ends the connection as a WebSocket does after its closing handshake.
  virtual void teardown(boost::beast::role_type role, DoneCompletion done) = 0;
  // Lifts the time limit set for connecting.
  virtual void lift_time_limit() = 0;
  // Shuts the connection down at once; operations under way end with an error.
  virtual void cut() = 0;
  // Closes the socket, as the WebSocket does when its peer does not answer in time.
  virtual void close_socket() = 0;
};

// The stream a WebSocket runs over: reads and writes some bytes at a time, with any completion
// token.
class Transport {
 public:
  using executor_type = boost::asio::any_io_executor;

  Transport(executor_type executor, std::unique_ptr<TransportStream> stream)
      : executor_(std::move(executor)), stream_(std::move(stream)) {}

  // The TLS stream runs over a Transport too, and asks its next layer for the lowest one.
  using lowest_layer_type = Transport;

  executor_type get_executor() const noexcept { return executor_; }
  TransportStream& stream() { return *stream_; }
  Transport& lowest_layer() { return *this; }

  // Reads into the first non-empty buffer of `buffers`.
  template <class MutableBufferSequence, class ReadToken>
  auto async_read_some(const MutableBufferSequence& buffers, ReadToken&& token) {
    const boost::asio::mutable_buffer first = first_buffer(buffers);
    return boost::asio::async_initiate<ReadToken, void(boost::system::error_code, std::size_t)>(
        Read{this}, token, first);
  }

  // Writes from the first eight buffers of `buffers`.
  template <class ConstBufferSequence, class WriteToken>
  auto async_write_some(const ConstBufferSequence& buffers, WriteToken&& token) {
    const WriteBuffers taken = first_buffers<std::tuple_size_v<WriteBuffers>>(buffers);
    return boost::asio::async_initiate<WriteToken, void(boost::system::error_code, std::size_t)>(
        Write{this}, token, taken);
  }

 private:
  struct Read {
    Transport* self;
    template <class Handler>
    void operator()(Handler&& handler, boost::asio::mutable_buffer buffer) const {
      self->stream_->read_some(buffer, IoCompletion(std::forward<Handler>(handler), self->executor_));
    }
  };
  struct Write {
    Transport* self;
    template <class Handler>
    void operator()(Handler&& handler, const WriteBuffers& buffers) const {
      self->stream_->write_some(buffers, IoCompletion(std::forward<Handler>(handler), self->executor_));
    }
  };

  executor_type executor_;
  std::unique_ptr<TransportStream> stream_;
};

// Found by the WebSocket stream when it ends the connection.
template <class TeardownHandler>
void async_teardown(boost::beast::role_type role, Transport& transport, TeardownHandler&& handler) {
  transport.stream().teardown(role, DoneCompletion(std::forward<TeardownHandler>(handler), transport.get_executor()));
}

// Found by the WebSocket stream when its peer does not answer in time.
inline void beast_close_socket(Transport& transport) { transport.stream().close_socket(); }

}  // namespace client::sync::net_detail
