#pragma once
// The room connection's TLS stream, for its two files: connecting and the TLS handshake
// (net_socket_tls.cpp), and the stream's own reading, writing and teardown
// (net_socket_tls_stream.cpp), each compiled apart from the other.
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "client/src/sync/net_transport.hpp"

namespace client::sync::net_detail {

struct TlsClient {
  boost::asio::ssl::context context{boost::asio::ssl::context::tls_client};
};

class TlsStream final : public TransportStream {
 public:
  TlsStream(const boost::asio::any_io_executor& ex, boost::asio::ssl::context& context) : tls(ex, context) {}

  void read_some(boost::asio::mutable_buffer buffer, IoCompletion done) override;
  void write_some(const WriteBuffers& buffers, IoCompletion done) override;
  void teardown(boost::beast::role_type role, DoneCompletion done) override;
  void lift_time_limit() override;
  void cut() override;
  void close_socket() override;

  boost::beast::ssl_stream<boost::beast::tcp_stream> tls;
};

}  // namespace client::sync::net_detail
