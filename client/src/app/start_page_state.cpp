// The start page's state is made and freed here, so that the files that make and free the
// application object need not parse its definition.
#include "client/src/app/start_step.hpp"

namespace client::app {

namespace start {
OwnedState<StartPageState> make_state() { return OwnedState<StartPageState>(new StartPageState()); }
}  // namespace start

template <class T>
void StateFree<T>::operator()(T* state) const {
  delete state;
}
template struct StateFree<StartPageState>;

}  // namespace client::app
