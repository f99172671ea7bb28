// The echo benchmark's client WebSocket: writing frames.
#include "bench/collab/echo_client_socket_impl.hpp"

namespace bench::collab {

void EchoClientSocket::write(std::span<const uint8_t> bytes) {
  impl_->ws.write(boost::asio::buffer(bytes.data(), bytes.size()));
}

}  // namespace bench::collab
