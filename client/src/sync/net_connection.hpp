#pragma once
// The network thread's connection loop (net_connection.cpp), which the thread's run spawns on its
// own context.
#include <utility>  // before Asio's awaitable header, which uses std::exchange without including it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>

#include "client/src/sync/net_shared.hpp"

namespace client::sync::net_detail {

// Connects, runs the exchange and reconnects after waits that double, until the room connection
// ends. `wake` is the writer's wait, cut short by the UI's sends.
boost::asio::awaitable<void> connection_loop(Shared& s, boost::asio::steady_timer& wake);

}  // namespace client::sync::net_detail
