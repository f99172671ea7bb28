// The JSON form of the state, read as the last trial of the lenient pass. Its reader is
// instantiated here, once for the module; the tables' readers are made in the other
// sidecar_json_*.cpp files, and their copies (of a table missing from the text, from the empty
// state) in the sidecar_copy_*.cpp files.
#include "base/src/json_codec.hpp"
#include "client/src/sidecar/copy_tables.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/state_tables.hpp"

CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_JSON_TABLE_ELSEWHERE)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_JSON_TABLE_ELSEWHERE)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_JSON_TABLE_ELSEWHERE)
CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_COPY_TABLE_ELSEWHERE)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_COPY_TABLE_ELSEWHERE)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_COPY_TABLE_ELSEWHERE)

template base::Result<client::sidecar::SidecarState> base::json::read<client::sidecar::SidecarState>(
    std::string_view, const base::json::ReadOptions&);
