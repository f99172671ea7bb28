// The JSON readers of the tables of the keyboard tools' shared records (see state_tables.hpp).
#include "base/src/json_codec.hpp"
#include "client/src/sidecar/state_tables.hpp"

CLIENT_SIDECAR_PIANO_TABLES(CLIENT_SIDECAR_JSON_TABLE)
