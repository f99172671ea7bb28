// The echo benchmark's client WebSocket: reading frames.
#include "bench/collab/echo_client_socket_impl.hpp"

namespace bench::collab {

void EchoClientSocket::read() {
  impl_->ws.read(impl_->buffer);
  impl_->buffer.consume(impl_->buffer.size());
}

}  // namespace bench::collab
