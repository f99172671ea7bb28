// Beast's compiled parts (HTTP parsing, WebSocket framing and compression), built once here for
// every file that uses them instead of inline in each.
#include <boost/beast/src.hpp>
