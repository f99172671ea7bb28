// The ticks' state is made and freed here: its destructor (the timeline, the score map's and the
// transposition's jobs, the hooks) is heavy, and neither the file that makes the application
// object nor the ticks' own steps need compile it.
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
