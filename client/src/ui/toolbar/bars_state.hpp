#pragma once
// What the bars around the board keep between frames: the toolbox strip's (the camera page
// turner, the listener, the preferences flag), and the options bar's share, a state of its own
// (bars_options_state.hpp).
#include "client/src/frame/frame_step.hpp"
#include "client/src/ui/toolbar/app_strip.hpp"

namespace client::ui::toolbar {
struct OptionsBarsState;
}
namespace client::frame {
extern template struct StateFree<ui::toolbar::OptionsBarsState>;
}  // namespace client::frame

namespace client::ui::toolbar {

struct BarsState {
  ui::toolbar::ToolboxState toolbox;
  // Made with the bars' state (ui::toolbar::make_state), never empty.
  frame::OwnedState<ui::toolbar::OptionsBarsState> options;
};

}  // namespace client::ui::toolbar
