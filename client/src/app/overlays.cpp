#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_state.hpp"

#include "client/src/frame/state_free.hpp"

namespace client::app::overlays {

OwnedState<OverlaysState> make_state() { return OwnedState<OverlaysState>(new OverlaysState()); }

}  // namespace client::app::overlays

namespace client::app {
template struct StateFree<OverlaysState>;
}  // namespace client::app
