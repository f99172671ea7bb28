#pragma once
// The echo benchmark's client WebSocket, for its files: connecting with the upgrade
// (echo_client_connect.cpp), and reading and writing frames (echo_client_frames.cpp); the run that
// times them is in echo_client.cpp. Blocking calls on a plain TCP socket.
#include <cstdint>
#include <memory>
#include <span>

namespace bench::collab {

class EchoClientSocket {
 public:
  // Connects to 127.0.0.1 at `port` and upgrades the connection, for binary frames.
  explicit EchoClientSocket(uint16_t port);
  ~EchoClientSocket();
  EchoClientSocket(const EchoClientSocket&) = delete;
  EchoClientSocket& operator=(const EchoClientSocket&) = delete;

  // Reads one frame and lets its bytes go. Only one thread reads.
  void read();
  // Writes the bytes as one binary frame. Only one thread writes, alongside the reader.
  void write(std::span<const uint8_t> bytes);
  // Closes the socket, without a closing handshake.
  void close();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace bench::collab
