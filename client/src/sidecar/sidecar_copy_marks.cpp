// The copies of the tables of the client's own strokes, texts, barres, comments, audio notes,
// slurs and voice highlights (see copy_tables.hpp).
#include "client/src/sidecar/copy_tables.hpp"

CLIENT_SIDECAR_MODEL_MARK_TABLES(CLIENT_SIDECAR_COPY_TABLE)
