#pragma once
// The throughput reference: a plain Beast WebSocket echo server on loopback, and a plain Beast
// client that writes frames to it and reads them back. The server (echo_server.cpp, each connection
// in echo_connection.cpp) runs the test room server's own WebSocket connection
// (tests/support/room_server_socket.hpp), the same operations for both; the client is in
// echo_client*.cpp, its connecting apart from its reading and writing.
#include <cstdint>
#include <memory>
#include <vector>

namespace bench::collab {

// Listens on 127.0.0.1 at a free port and sends back every frame it reads, on a thread of its own.
class EchoServer {
 public:
  EchoServer();
  ~EchoServer();
  EchoServer(const EchoServer&) = delete;
  EchoServer& operator=(const EchoServer&) = delete;
  uint16_t port() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Connects to the echo server at `port`, writes every frame as a binary frame while another thread
// reads as many back; the seconds from the first write to the last read.
double echo_run(uint16_t port, const std::vector<std::vector<uint8_t>>& frames);

}  // namespace bench::collab
