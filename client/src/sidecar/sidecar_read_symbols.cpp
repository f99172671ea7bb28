// The binary readers of the tables of the notation tools' chord symbols and staff bars (see
// state_tables.hpp).
#include "base/src/codec_templates.hpp"
#include "client/src/sidecar/state_tables.hpp"

CLIENT_SIDECAR_NOTATION_SYMBOL_TABLES(CLIENT_SIDECAR_BINARY_READER)
