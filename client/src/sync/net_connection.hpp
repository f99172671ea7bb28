#pragma once
// The network thread's connection loop (net_connection.cpp), for the file that runs it on the
// thread's own context (net_connection_run.cpp), so that neither compiles the other's part of Asio.
#include <utility>  // before Asio's awaitable header, which uses std::exchange without including it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>

#include "client/src/sync/net_shared.hpp"

namespace client::sync::net_detail {

// Connects, runs the exchange and reconnects after waits that double, until the room connection
// ends. `wake` is the writer's wait, cut short by the UI's sends.
boost::asio::awaitable<void> connection_loop(Shared& s, boost::asio::steady_timer& wake);

}  // namespace client::sync::net_detail
