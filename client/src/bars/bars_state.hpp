#pragma once
// What the bars around the board keep between frames: the toolbox strip's (the camera page
// turner, the listener, the preferences flag), and the options bar's share, a state of its own
// (options_bar/bars_options_state.hpp).
#include "client/src/frame/frame_step.hpp"
#include "client/src/toolbox/app_strip.hpp"

namespace client::options_bar {
struct OptionsBarsState;
}
namespace client::frame {
extern template struct StateFree<options_bar::OptionsBarsState>;
}  // namespace client::frame

namespace client::bars {

struct BarsState {
  toolbox::ToolboxState toolbox;
  // Made with the bars' state (bars::make_state), never empty.
  frame::OwnedState<options_bar::OptionsBarsState> options;
};

}  // namespace client::bars
