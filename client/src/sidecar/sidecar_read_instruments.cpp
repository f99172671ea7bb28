// The binary readers of the tables of the shared records of the violin tools (see state_tables.hpp);
// those of the piano tools are made in sidecar_read_piano.cpp.
#include "base/src/codec_templates.hpp"
#include "client/src/sidecar/state_tables.hpp"

CLIENT_SIDECAR_VIOLIN_TABLES(CLIENT_SIDECAR_BINARY_READER)
