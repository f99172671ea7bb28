// The JSON readers of the tables of the notation tools' chord symbols and staff bars (see
// state_tables.hpp).
#include "base/src/json_codec.hpp"
#include "client/src/sidecar/state_tables.hpp"

CLIENT_SIDECAR_NOTATION_SYMBOL_TABLES(CLIENT_SIDECAR_JSON_TABLE)
