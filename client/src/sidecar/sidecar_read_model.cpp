// The binary readers of the tables of the client's own strokes, texts, barres, comments, audio
// notes, slurs and voice highlights (see state_tables.hpp); those of its stamps are made in
// sidecar_read_stamps.cpp.
#include "base/src/codec_templates.hpp"
#include "client/src/sidecar/state_tables.hpp"

CLIENT_SIDECAR_MODEL_MARK_TABLES(CLIENT_SIDECAR_BINARY_READER)
