// Asio's compiled TLS parts (contexts, the TLS engine, host name verification), built once here
// for every file that uses them.
#include <boost/asio/ssl/impl/src.hpp>
