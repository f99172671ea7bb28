#pragma once
// One open WebSocket of the room connection, plain or over TLS, behind one interface, which the
// exchange of messages uses; the WebSocket operations serve both kinds, over one byte stream type
// (net_transport.hpp), in net_socket_ws.cpp.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>  // before Asio's awaitable header, which uses std::exchange without including it

#include <boost/asio/awaitable.hpp>

// The endpoints a name resolves to, declared only: the files that connect include Asio's TCP
// header, which the exchange of messages does not need.
namespace boost::asio::ip {
class tcp;
template <typename InternetProtocol>
class basic_resolver_results;
}  // namespace boost::asio::ip

namespace client::sync::net_detail {

// One frame read, or the end of the connection (`ok` false). The bytes stay valid until the next
// read.
struct Frame {
  bool ok = false;
  bool binary = false;
  std::span<const uint8_t> bytes;
};

class Socket {
 public:
  virtual ~Socket() = default;
  // Lifts the connect time limit, sets the exchange's options (binary frames, messages up to
  // 256 MiB, the client's suggested timeouts and keep-alive pings) and upgrades the connection;
  // false when the upgrade failed.
  virtual boost::asio::awaitable<bool> upgrade(const std::string& host_header, const std::string& target) = 0;
  virtual boost::asio::awaitable<Frame> read() = 0;
  // False when the frame could not be sent.
  virtual boost::asio::awaitable<bool> write(std::span<const uint8_t> bytes) = 0;
  virtual boost::asio::awaitable<bool> ping() = 0;
  // The closing handshake: tells the peer the connection ends and waits for its answer.
  virtual boost::asio::awaitable<void> close() = 0;
  // The same with a close frame of neither status code nor reason.
  virtual boost::asio::awaitable<void> close_without_code() = 0;
  // Shuts the connection down at once; operations under way end with an error.
  virtual void cut() = 0;
};

using Endpoints = boost::asio::ip::basic_resolver_results<boost::asio::ip::tcp>;

// The addresses of `host` at `port`; none when they could not be found (net_connection_resolve.cpp).
boost::asio::awaitable<std::optional<Endpoints>> resolve(const std::string& host, const std::string& port);

// Connects to the first endpoint that answers within 30 s; none when none did.
boost::asio::awaitable<std::unique_ptr<Socket>> connect_plain(const Endpoints& endpoints);

// The TLS settings of one network thread: the system's certificate authorities, peers verified.
struct TlsClient;
std::shared_ptr<TlsClient> make_tls_client();
// Connects as connect_plain does, then makes the TLS handshake, naming `host` to the server and
// checking that the certificate is the host's; none when either failed.
boost::asio::awaitable<std::unique_ptr<Socket>> connect_tls(const Endpoints& endpoints, TlsClient& tls,
                                                            const std::string& host);

// For the files that connect: the byte stream under a WebSocket (net_transport.hpp).
class Transport;
class TransportStream;

// A WebSocket over `transport`, not yet upgraded (net_socket_ws.cpp).
std::unique_ptr<Socket> open_socket(Transport transport);

// A TCP stream connected to the first endpoint that answered within 30 s, that limit still set (the
// upgrade lifts it); none when none did. Plain connections and TLS run over it.
boost::asio::awaitable<std::unique_ptr<TransportStream>> connect_tcp(const Endpoints& endpoints);

}  // namespace client::sync::net_detail
