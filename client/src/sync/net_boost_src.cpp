// Asio's and Beast's compiled parts (sockets, timers, TLS, HTTP parsing, WebSocket framing and
// compression), built once here for every file that uses them instead of inline in each.
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
