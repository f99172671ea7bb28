#pragma once
// One connection of the echo benchmark's server, for the file that accepts them (echo_server.cpp).
#include <utility>  // before Asio's awaitable header, which uses std::exchange without including it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace bench::collab {

// Upgrades the connection, then sends back every frame it reads, until it ends.
boost::asio::awaitable<void> echo_connection(boost::asio::ip::tcp::socket s);

}  // namespace bench::collab
