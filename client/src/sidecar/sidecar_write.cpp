// Writing the current layout. The binary writers of the state and of every table, into each of the
// codec's sinks, are defined here for the module; the other files that write records declare them
// (state_tables.hpp).
#include "client/src/sidecar/sidecar_decode.hpp"
#include "base/src/codec_templates.hpp"
#include "client/src/sidecar/state_tables.hpp"

#include "base/src/codec.hpp"

CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_BINARY_WRITER)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_BINARY_WRITER)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_BINARY_WRITER)

template uint64_t base::encoded_size<client::sidecar::SidecarState>(const client::sidecar::SidecarState&);
template std::vector<uint8_t> base::encode_record<client::sidecar::SidecarState>(const client::sidecar::SidecarState&);

namespace client::sidecar {

Bytes encode_sidecar(const SidecarState& state) { return base::encode_record(state); }
std::uint64_t sidecar_size(const SidecarState& state) { return base::encoded_size(state); }

}  // namespace client::sidecar
