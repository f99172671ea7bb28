// The echo benchmark's client WebSocket: reading and writing frames.
#include "bench/collab/echo_client_socket_impl.hpp"

namespace bench::collab {

void EchoClientSocket::read() {
  impl_->ws.read(impl_->buffer);
  impl_->buffer.consume(impl_->buffer.size());
}

void EchoClientSocket::write(std::span<const uint8_t> bytes) {
  impl_->ws.write(boost::asio::buffer(bytes.data(), bytes.size()));
}

}  // namespace bench::collab
