// The JSON readers of the tables of the shared records of the instrument tools (see state_tables.hpp).
#include "base/src/json_codec.hpp"
#include "client/src/sidecar/state_tables.hpp"

CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_JSON_TABLE)
