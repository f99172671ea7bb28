// The JSON form of the state, read as the last trial of the lenient pass: the readers of the state
// and of every table are defined here for the module. A table missing from the text is copied from
// the empty state, with the tables' copies of sidecar_state.cpp.
#include "base/src/json_codec.hpp"
#include "client/src/sidecar/copy_tables.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/state_tables.hpp"

CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_JSON_TABLE)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_JSON_TABLE)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_JSON_TABLE)
CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_COPY_TABLE_ELSEWHERE)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_COPY_TABLE_ELSEWHERE)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_COPY_TABLE_ELSEWHERE)

template base::Result<client::sidecar::SidecarState> base::json::read<client::sidecar::SidecarState>(
    std::string_view, const base::json::ReadOptions&);
