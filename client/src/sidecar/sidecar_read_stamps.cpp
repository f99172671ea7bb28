// The binary readers of the tables of the client's own stamps and fretboard diagrams (see
// state_tables.hpp).
#include "base/src/codec_templates.hpp"
#include "client/src/sidecar/state_tables.hpp"

CLIENT_SIDECAR_MODEL_STAMP_TABLES(CLIENT_SIDECAR_BINARY_READER)
