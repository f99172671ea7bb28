// The copies of the tables of the notation tools' records (see copy_tables.hpp).
#include "client/src/sidecar/copy_tables.hpp"

CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_COPY_TABLE)
