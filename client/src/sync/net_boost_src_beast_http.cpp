// Beast's compiled parts for HTTP (the parser, fields, status codes and methods), built once here
// for every file that uses them instead of inline in each.
#define BOOST_BEAST_SOURCE
#include <boost/beast/core/detail/config.hpp>
// What the parser's sources use without including it.
#include <boost/assert.hpp>

#include <boost/beast/http/detail/basic_parser.ipp>
#include <boost/beast/http/detail/rfc7230.ipp>
#include <boost/beast/http/impl/basic_parser.ipp>
#include <boost/beast/http/impl/error.ipp>
#include <boost/beast/http/impl/field.ipp>
#include <boost/beast/http/impl/fields.ipp>
#include <boost/beast/http/impl/rfc7230.ipp>
#include <boost/beast/http/impl/status.ipp>
#include <boost/beast/http/impl/verb.ipp>
