// The JSON readers of the tables of the client's own strokes, texts, barres, comments, audio notes,
// slurs and voice highlights (see state_tables.hpp).
#include "base/src/json_codec.hpp"
#include "client/src/sidecar/state_tables.hpp"

CLIENT_SIDECAR_MODEL_MARK_TABLES(CLIENT_SIDECAR_JSON_TABLE)
