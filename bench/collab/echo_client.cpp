#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <thread>

#include "bench/collab/echo.hpp"

namespace bench::collab {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

double echo_run(uint16_t port, const std::vector<std::vector<uint8_t>>& frames) {
  asio::io_context ioc;
  tcp::socket socket(ioc);
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  websocket::stream<tcp::socket> ws(std::move(socket));
  ws.handshake("127.0.0.1", "/");
  ws.binary(true);
  const auto start = std::chrono::steady_clock::now();
  std::thread reader([&] {
    beast::flat_buffer b;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      ws.read(b);
      b.consume(b.size());
    }
  });
  for (const auto& f : frames) ws.write(asio::buffer(f));
  reader.join();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  boost::system::error_code ec;
  ws.next_layer().close(ec);
  return s;
}

}  // namespace bench::collab
