#pragma once
// The room connection's TLS stream (net_socket_tls.cpp). TLS runs over the connected TCP stream
// through a Transport, whose operations serve plain connections and TLS alike.
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "client/src/sync/net_transport.hpp"

namespace client::sync::net_detail {

struct TlsClient {
  boost::asio::ssl::context context{boost::asio::ssl::context::tls_client};
};

class TlsStream final : public TransportStream {
 public:
  TlsStream(Transport tcp, boost::asio::ssl::context& context) : tls(std::move(tcp), context) {}

  void read_some(boost::asio::mutable_buffer buffer, IoCompletion done) override;
  void write_some(const WriteBuffers& buffers, IoCompletion done) override;
  void teardown(boost::beast::role_type role, DoneCompletion done) override;
  void lift_time_limit() override;
  void cut() override;
  void close_socket() override;

  boost::beast::ssl_stream<Transport> tls;
};

}  // namespace client::sync::net_detail
