// The room connection's TCP stream: connecting, and the stream's own reading, writing and
// teardown, compiled once for every WebSocket operation and for TLS, which runs over it.
#include "client/src/sync/net_transport.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>

namespace client::sync::net_detail {

namespace asio = boost::asio;
namespace beast = boost::beast;

namespace {

class PlainStream final : public TransportStream {
 public:
  explicit PlainStream(const asio::any_io_executor& ex) : tcp(ex) {}

  void read_some(asio::mutable_buffer buffer, IoCompletion done) override {
    tcp.async_read_some(buffer, std::move(done));
  }
  void write_some(const WriteBuffers& buffers, IoCompletion done) override {
    tcp.async_write_some(buffers, std::move(done));
  }
  void teardown(beast::role_type role, DoneCompletion done) override {
    beast::async_teardown(role, tcp, std::move(done));
  }
  void lift_time_limit() override { tcp.expires_never(); }
  void cut() override {
    boost::system::error_code ec;
    tcp.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    tcp.socket().close(ec);
  }
  void close_socket() override { tcp.close(); }

  beast::tcp_stream tcp;
};

}  // namespace

boost::asio::awaitable<std::unique_ptr<TransportStream>> connect_tcp(const Endpoints& endpoints) {
  auto ex = co_await asio::this_coro::executor;
  auto stream = std::make_unique<PlainStream>(ex);
  stream->tcp.expires_after(std::chrono::seconds(30));
  boost::system::error_code ec;
  co_await stream->tcp.async_connect(endpoints, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return nullptr;
  co_return std::move(stream);
}

boost::asio::awaitable<std::unique_ptr<Socket>> connect_plain(const Endpoints& endpoints) {
  auto ex = co_await asio::this_coro::executor;
  auto stream = co_await connect_tcp(endpoints);
  if (!stream) co_return nullptr;
  co_return open_socket(Transport(ex, std::move(stream)));
}

}  // namespace client::sync::net_detail
