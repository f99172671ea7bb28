// The ticks' state is made and freed here, with what it holds: the timeline, the score map's and
// the transposition's jobs, the hooks.
#include "client/src/app/ticks.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::app {

namespace ticks {
OwnedState<TicksState> make_state() { return OwnedState<TicksState>(new TicksState()); }
}  // namespace ticks

template struct StateFree<TicksState>;

}  // namespace client::app
