// Copying a state, table by table (its own file, as the comparison: the copies of every record
// are a large part of the state's code).
#include "client/src/sidecar/sidecar_state.hpp"

namespace client::sidecar {

SidecarState::SidecarState(const SidecarState&) = default;
SidecarState& SidecarState::operator=(const SidecarState&) = default;

}  // namespace client::sidecar
