// The binary writers of the tables of the client's own marks (see state_tables.hpp).
#include "base/src/codec_templates.hpp"
#include "client/src/sidecar/state_tables.hpp"

CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_BINARY_WRITER)
