// Comparing two states, table by table (its own file: the comparisons of every record are a
// large part of the state's code).
#include "client/src/sidecar/sidecar_state.hpp"

namespace client::sidecar {

bool SidecarState::operator==(const SidecarState&) const = default;

}  // namespace client::sidecar
