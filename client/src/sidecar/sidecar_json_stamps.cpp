// The JSON readers of the tables of the client's own stamps and fretboard diagrams (see
// state_tables.hpp).
#include "base/src/json_codec.hpp"
#include "client/src/sidecar/state_tables.hpp"

CLIENT_SIDECAR_MODEL_STAMP_TABLES(CLIENT_SIDECAR_JSON_TABLE)
