#pragma once
// The exchange of messages over one open connection, for the network thread's connection loop.
#include <deque>
#include <utility>  // before Asio's awaitable header, which uses std::exchange without including it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ts/netfwd.hpp>

#include "client/src/sync/net_shared.hpp"

namespace client::sync::net_detail {

class Socket;

// Runs the reader and the writer of one open connection side by side, until either ends: what
// arrives goes to the UI, and what the UI queued (after what `unsent` kept from a failed send) goes
// out, with a ping every so often. `wake` is the writer's wait, cut short by the UI's sends.
boost::asio::awaitable<void> exchange(Socket& ws, Shared& s, boost::asio::steady_timer& wake,
                                      std::deque<MessagePayload>& unsent);

// Waits until `timer` expires or is cancelled. The connection loop's, the exchange's and the
// writer's waits share it (net_connection.cpp).
boost::asio::awaitable<void> wait_on(boost::asio::steady_timer& timer);

}  // namespace client::sync::net_detail
