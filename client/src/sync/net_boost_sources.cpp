// The non-template parts of Asio (with its TLS support) and Beast, which their separate-compilation
// mode leaves to one source file of the program (module.cmake).
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
