// The echo benchmark's client: the timed run over its WebSocket (echo_client_socket.hpp).
#include <chrono>
#include <thread>

#include "bench/collab/echo.hpp"
#include "bench/collab/echo_client_socket.hpp"

namespace bench::collab {

double echo_run(uint16_t port, const std::vector<std::vector<uint8_t>>& frames) {
  EchoClientSocket ws(port);
  const auto start = std::chrono::steady_clock::now();
  std::thread reader([&] {
    for (std::size_t i = 0; i < frames.size(); ++i) ws.read();
  });
  for (const auto& f : frames) ws.write(f);
  reader.join();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ws.close();
  return s;
}

}  // namespace bench::collab
