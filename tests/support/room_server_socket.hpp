#pragma once
// One accepted connection of the test room server: the upgrade request, then WebSocket frames.
// The room server's connections (room_server_socket/sessions.cpp, queue.cpp) see only this, and so
// does the echo server of the collab benchmark, so that the two run the same WebSocket; its operations
// are in the files of room_server_socket/: the WebSocket's in websocket.cpp, and the socket's own,
// reading the upgrade request and the coroutines that wait on each in socket.cpp.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>  // before Asio's awaitable header, which uses std::exchange without including it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace tests::support {

struct RoomSocketParts;

class RoomSocket {
 public:
  explicit RoomSocket(boost::asio::ip::tcp::socket socket);
  ~RoomSocket();
  RoomSocket(const RoomSocket&) = delete;
  RoomSocket& operator=(const RoomSocket&) = delete;

  // Reads the HTTP upgrade request; its target, none when it could not be read.
  boost::asio::awaitable<std::optional<std::string>> read_request();
  // Accepts the request read, for binary frames of up to 256 MiB; false when that failed.
  boost::asio::awaitable<bool> accept();
  // The next frame's bytes, valid until the next read; none when the connection ended.
  boost::asio::awaitable<std::optional<std::span<const uint8_t>>> read();
  // Sends the bytes as one binary frame, which stay untouched until it went out; false when it
  // failed. One write at a time, alongside at most one read.
  boost::asio::awaitable<bool> write(std::span<const uint8_t> bytes);
  // Shuts the connection down at once, without a closing handshake.
  void cut();

 private:
  std::unique_ptr<RoomSocketParts> parts_;
};

}  // namespace tests::support
