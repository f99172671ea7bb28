// The echo benchmark's client WebSocket: connecting, the upgrade, and closing.
#include "bench/collab/echo_client_socket_impl.hpp"

namespace bench::collab {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

EchoClientSocket::EchoClientSocket(uint16_t port) : impl_(std::make_unique<Impl>()) {
  impl_->ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  impl_->ws.handshake("127.0.0.1", "/");
  impl_->ws.binary(true);
}

EchoClientSocket::~EchoClientSocket() = default;

void EchoClientSocket::close() {
  boost::system::error_code ec;
  impl_->ws.next_layer().close(ec);
}

}  // namespace bench::collab
