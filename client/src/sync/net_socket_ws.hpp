#pragma once
// The Socket of one WebSocket stream type. Its operations are defined in net_socket_ws_ops.hpp and
// instantiated explicitly, a few to a file, by the file or files that own the stream type; every
// other file sees only their declarations, so no file instantiates them twice.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <utility>

#include "client/src/sync/net_socket.hpp"

namespace client::sync::net_detail {

template <class Ws>
class WsSocket final : public Socket {
 public:
  template <class... Args>
  explicit WsSocket(Args&&... args) : ws_(std::forward<Args>(args)...) {}

  Ws& ws() { return ws_; }

  boost::asio::awaitable<bool> upgrade(const std::string& host_header, const std::string& target) override;
  boost::asio::awaitable<Frame> read() override;
  boost::asio::awaitable<bool> write(std::span<const uint8_t> bytes) override;
  boost::asio::awaitable<bool> ping() override;
  boost::asio::awaitable<void> close() override;

  void cut() override {
    boost::system::error_code ec;
    auto& socket = boost::beast::get_lowest_layer(ws_).socket();
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
    socket.close(ec);
  }

 private:
  Ws ws_;
  boost::beast::flat_buffer buffer_;
};

}  // namespace client::sync::net_detail
