#pragma once
// The making of the start page's state, for the files that do not reach the state itself
// (start_step.hpp).
#include "client/src/frame/frame_step.hpp"

namespace client::start_page {

struct StartPageState;

namespace start {

// The state at start, freed by StateFree<StartPageState> (app/start_step_calls.cpp).
frame::OwnedState<StartPageState> make_state();

}  // namespace start
}  // namespace client::start_page

namespace client::app {
using ::client::start_page::StartPageState;
}  // namespace client::app
namespace client::frame {
extern template struct StateFree<app::StartPageState>;
}  // namespace client::frame
namespace client::app {
namespace start {
using ::client::start_page::start::make_state;
}  // namespace start
}  // namespace client::app
