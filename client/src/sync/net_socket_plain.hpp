/*
 * Adapts Beast's tcp_stream to the TransportStream interface, so that the WebSocket and TLS layers
 * can run over it without knowing its type.
 */
#pragma once
// The room connection's TCP stream (net_socket_plain.cpp), which TLS runs over too.
#include <boost/beast/core/tcp_stream.hpp>

#include "client/src/sync/net_transport.hpp"

namespace client::sync::net_detail {

class PlainStream final : public TransportStream {
 public:
  explicit PlainStream(const boost::asio::any_io_executor& ex) : tcp(ex) {}

  void read_some(boost::asio::mutable_buffer buffer, IoCompletion done) override;
  void write_some(const WriteBuffers& buffers, IoCompletion done) override;
  void teardown(boost::beast::role_type role, DoneCompletion done) override;
  void lift_time_limit() override;
  void cut() override;
  void close_socket() override;

  // Public because connect_tcp sets the time limit and connects on it directly, before handing it
  // on as a TransportStream.
  boost::beast::tcp_stream tcp;
};

}  // namespace client::sync::net_detail
