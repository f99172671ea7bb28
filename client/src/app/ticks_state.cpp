// The ticks' state is made and freed here, with what it holds: the timeline, the score map's and
// the transposition's jobs, the hooks.
#include "client/src/app/ticks.hpp"

namespace client::app {

namespace ticks {
OwnedState<TicksState> make_state() { return OwnedState<TicksState>(new TicksState()); }
}  // namespace ticks

template <class T>
void StateFree<T>::operator()(T* state) const {
  delete state;
}
template struct StateFree<TicksState>;

}  // namespace client::app
