// The test room server's connections: accepting them, and starting and stopping the server's
// thread. What each connection reads and writes once accepted is in sessions.cpp, the WebSocket
// itself in the other files of this folder.
#include <utility>  // before Asio's awaitable header, which uses std::exchange without including it

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "tests/support/room_server_connections.hpp"
#include "tests/support/room_server_session.hpp"

namespace tests::support {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Impl = RoomServer::Impl;

namespace {

// Accepts connections until the acceptor is closed.
asio::awaitable<void> accept_loop(Impl& impl) {
  while (true) {
    error_code ec;
    tcp::socket socket =
        co_await impl.net->listener->acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    serve_connection(impl, std::move(socket));
  }
}

}  // namespace

RoomServer::RoomServer(uint16_t port) : impl_(std::make_unique<Impl>()) {
  impl_->net = std::make_unique<RoomServerNetwork>();
  RoomServerNetwork& net = *impl_->net;
  net.listener = std::make_unique<RoomServerNetwork::Listener>(net.ioc);
  tcp::acceptor& acceptor = net.listener->acceptor;
  tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
  acceptor.open(endpoint.protocol());
  acceptor.set_option(asio::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen();
  impl_->port = acceptor.local_endpoint().port();
  spawn(net.ioc.get_executor(), accept_loop(*impl_));
  net.thread = std::thread([this] { impl_->net->ioc.run(); });
}

RoomServer::~RoomServer() {
  impl_->on_thread([this] {
    error_code ec;
    impl_->net->listener->acceptor.close(ec);
    for (const auto& s : impl_->sessions) s->close();
    return 0;
  });
  impl_->net->ioc.stop();
  impl_->net->thread.join();
}

}  // namespace tests::support
