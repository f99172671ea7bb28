#pragma once
// One connection of the echo server: a WebSocket straight over the accepted socket, without the
// compression extension, as the room server's own. Its upgrade and its frames are compiled in a
// file each (echo_socket_accept.cpp, echo_socket_frames.cpp), so that no one file instantiates the
// whole of Beast's WebSocket.
#include <memory>
#include <utility>  // before Asio's awaitable header, which uses std::exchange without including it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace bench::collab {

class EchoSocket {
 public:
  explicit EchoSocket(boost::asio::ip::tcp::socket socket);
  ~EchoSocket();
  EchoSocket(const EchoSocket&) = delete;
  EchoSocket& operator=(const EchoSocket&) = delete;

  // Reads the upgrade request and accepts it; false when that failed.
  boost::asio::awaitable<bool> accept();
  // Reads the next frame into the buffer; false when the connection ended.
  boost::asio::awaitable<bool> read();
  // Sends the frame read back as a binary frame and empties the buffer; false when it failed.
  boost::asio::awaitable<bool> write_back();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace bench::collab
