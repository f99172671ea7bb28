#pragma once
// The making of the start page's state, for the files that do not reach the state itself
// (start_step.hpp).
#include "client/src/frame/frame_step.hpp"

namespace client::app {

struct StartPageState;

extern template struct StateFree<StartPageState>;

namespace start {

// The state at start, freed by StateFree<StartPageState> (app/start_step_calls.cpp).
OwnedState<StartPageState> make_state();

}  // namespace start
}  // namespace client::app
