/*
 * Allocates the overlays' state, hands it to an owning handle, and instantiates `StateFree` for
 * its type.
 */
#include "client/src/app/overlays.hpp"
#include "client/src/overlays/overlays_state.hpp"

#include "client/src/frame/state_free.hpp"

namespace client::overlays {

using app::OwnedState;

app::OwnedState<OverlaysState> make_state() { return app::OwnedState<OverlaysState>(new OverlaysState()); }

}  // namespace client::overlays

namespace client::app {
template struct StateFree<overlays::OverlaysState>;
}  // namespace client::app
