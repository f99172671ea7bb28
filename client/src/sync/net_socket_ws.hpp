#pragma once
// The Socket: a WebSocket over a Transport, one type for plain TCP and TLS. Its operations are
// defined a few to a file (net_socket_ws*.cpp); every other file sees only the Socket interface.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "client/src/sync/net_transport.hpp"

namespace client::sync::net_detail {

class WsSocket final : public Socket {
 public:
  explicit WsSocket(Transport transport);
  ~WsSocket() override;

  boost::asio::awaitable<bool> upgrade(const std::string& host_header, const std::string& target) override;
  boost::asio::awaitable<Frame> read() override;
  boost::asio::awaitable<bool> write(std::span<const uint8_t> bytes) override;
  boost::asio::awaitable<bool> ping() override;
  boost::asio::awaitable<void> close() override;
  void cut() override;

 private:
  // Messages are never compressed: the client does not offer it, so the code for it is left out.
  boost::beast::websocket::stream<Transport, false> ws_;
  boost::beast::flat_buffer buffer_;
};

}  // namespace client::sync::net_detail
