// Beast's compiled parts for WebSocket framing, built once here for every file that uses them
// instead of inline in each. Its compression (net_boost_src_beast_zlib.cpp) has a file of its own.
#define BOOST_BEAST_SOURCE
#include <boost/beast/core/detail/config.hpp>
// What the framing's sources use without including it.
#include <boost/beast/core/detail/string.hpp>
#include <boost/beast/http/fields.hpp>

#include <boost/beast/websocket/detail/hybi13.ipp>
#include <boost/beast/websocket/detail/mask.ipp>
#include <boost/beast/websocket/detail/pmd_extension.ipp>
#include <boost/beast/websocket/detail/prng.ipp>
#include <boost/beast/websocket/detail/service.ipp>
#include <boost/beast/websocket/detail/utf8_checker.ipp>
#include <boost/beast/websocket/impl/error.ipp>
