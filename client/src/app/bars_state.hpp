#pragma once
// What the bars around the board keep between frames: the toolbox strip's, and the options
// bar's share (app/bars_options_state.hpp), held apart so that the files that reach only the
// strip's state (the camera page turner, the listener, the preferences flag) do not parse the
// options bar.
#include "client/src/app/frame_step.hpp"
#include "client/src/toolbox/app_toolbox.hpp"

namespace client::app {

struct OptionsBarsState;

struct BarsState {
  toolbox::ToolboxState toolbox;
  // Made with the bars' state (bars::make_state), never empty.
  OwnedState<OptionsBarsState> options;
};

}  // namespace client::app
