// The binary readers of the tables of the notation tools' patches (see state_tables.hpp); those
// of their symbols are made in sidecar_read_symbols.cpp.
#include "base/src/codec_templates.hpp"
#include "client/src/sidecar/state_tables.hpp"

CLIENT_SIDECAR_NOTATION_PATCH_TABLES(CLIENT_SIDECAR_BINARY_READER)
