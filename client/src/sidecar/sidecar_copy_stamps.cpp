// The copies of the tables of the client's own stamps and fretboard diagrams (see copy_tables.hpp).
#include "client/src/sidecar/copy_tables.hpp"

CLIENT_SIDECAR_MODEL_STAMP_TABLES(CLIENT_SIDECAR_COPY_TABLE)
