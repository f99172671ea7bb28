// The room server's connections: making one, reading its upgrade request, and cutting it.
#include <boost/beast/http/read.hpp>

#include "tests/support/room_server_socket_impl.hpp"

namespace tests::support {

namespace asio = boost::asio;
namespace beast = boost::beast;

RoomSocket::RoomSocket(asio::ip::tcp::socket socket) : impl_(std::make_unique<Impl>(std::move(socket))) {}
RoomSocket::~RoomSocket() = default;

void RoomSocket::cut() {
  boost::system::error_code ec;
  auto& socket = impl_->ws.next_layer();
  socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
  socket.close(ec);
}

asio::awaitable<std::optional<std::string>> RoomSocket::read_request() {
  boost::system::error_code ec;
  co_await beast::http::async_read(impl_->ws.next_layer(), impl_->buffer, impl_->request,
                                   asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return std::nullopt;
  co_return std::string(impl_->request.target());
}

}  // namespace tests::support
