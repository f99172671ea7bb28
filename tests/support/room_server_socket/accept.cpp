// The room server's connections: the upgrade request and its acceptance.
#include <boost/beast/http/read.hpp>

#include "tests/support/room_server_socket_impl.hpp"

namespace tests::support {

namespace asio = boost::asio;
namespace beast = boost::beast;
using boost::system::error_code;

RoomSocket::RoomSocket(asio::ip::tcp::socket socket) : impl_(std::make_unique<Impl>(std::move(socket))) {}
RoomSocket::~RoomSocket() = default;

asio::awaitable<std::optional<std::string>> RoomSocket::read_request() {
  error_code ec;
  co_await beast::http::async_read(impl_->ws.next_layer(), impl_->buffer, impl_->request,
                                   asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return std::nullopt;
  co_return std::string(impl_->request.target());
}

asio::awaitable<bool> RoomSocket::accept() {
  impl_->ws.read_message_max(std::size_t{256} << 20);
  impl_->ws.binary(true);
  error_code ec;
  co_await impl_->ws.async_accept(impl_->request, asio::redirect_error(asio::use_awaitable, ec));
  impl_->buffer.clear();
  co_return !ec;
}

void RoomSocket::cut() {
  error_code ec;
  auto& socket = impl_->ws.next_layer();
  socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
  socket.close(ec);
}

}  // namespace tests::support
