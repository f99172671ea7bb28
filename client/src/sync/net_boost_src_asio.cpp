// Asio's compiled parts (the scheduler, sockets, timers, resolving, addresses), built once here for
// every file that uses them instead of inline in each. TLS (net_boost_src_ssl.cpp) and Beast
// (net_boost_src_beast.cpp) have files of their own: together they would be the heaviest file of
// the library to compile.
#include <boost/asio/impl/src.hpp>
