#pragma once
// A server that takes a connection, reads the WebSocket handshake's request and never answers it:
// a room's connection to it stays in its handshake until either end closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace tests::support {

class SilentServer {
 public:
  SilentServer() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 1) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    url_ = "ws://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
  }
  ~SilentServer() {
    if (peer_ >= 0) ::close(peer_);
    if (listener_ >= 0) ::close(listener_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  // Empty when no port could be had.
  const std::string& url() const { return url_; }
  // Takes the connection and its handshake request (at most 30 s for each).
  bool take_handshake() {
    pollfd in{listener_, POLLIN, 0};
    if (::poll(&in, 1, 30000) != 1) return false;
    peer_ = ::accept(listener_, nullptr, nullptr);
    pollfd request{peer_, POLLIN, 0};
    char bytes[4096];
    return peer_ >= 0 && ::poll(&request, 1, 30000) == 1 && ::recv(peer_, bytes, sizeof bytes, 0) > 0;
  }
  // Whether the client has closed its end, as the server can tell now without waiting.
  bool closed_by_client() {
    char bytes[4096];
    ssize_t n;
    while ((n = ::recv(peer_, bytes, sizeof bytes, MSG_DONTWAIT)) > 0) {
    }
    return n == 0;
  }

 private:
  int listener_;
  int peer_ = -1;
  std::string url_;
};

}  // namespace tests::support
