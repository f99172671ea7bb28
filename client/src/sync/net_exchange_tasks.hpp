#pragma once
// The two tasks of one connection's exchange, the reader and the writer, run side by side
// (net_exchange.cpp).
#include "client/src/sync/net_exchange.hpp"

namespace client::sync::net_detail {

class Socket;

// What the reader and the writer of one connection share.
struct ExchangeState {
  Socket& ws;
  Shared& s;
  // The writer's wait, cut short by the UI's sends.
  boost::asio::steady_timer& wake;
  // What a failed send kept, sent first on the next connection.
  std::deque<MessagePayload>& unsent;
  // Set once either task has ended: the other ends too.
  bool stopping = false;
};

// Hands what arrives to the UI until the connection ends.
boost::asio::awaitable<void> read_frames(ExchangeState& x);
// Sends what the UI queued, and a ping every so often, until the connection ends or the UI lets go.
boost::asio::awaitable<void> write_frames(ExchangeState& x);

}  // namespace client::sync::net_detail
