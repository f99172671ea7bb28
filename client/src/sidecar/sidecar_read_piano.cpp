// The binary readers of the tables of the shared records of the piano tools (see state_tables.hpp).
#include "base/src/codec_templates.hpp"
#include "client/src/sidecar/state_tables.hpp"

CLIENT_SIDECAR_PIANO_TABLES(CLIENT_SIDECAR_BINARY_READER)
