// The copies of the tables of the instrument tools' records (see copy_tables.hpp).
#include "client/src/sidecar/copy_tables.hpp"

CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_COPY_TABLE)
