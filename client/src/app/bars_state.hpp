#pragma once
// What the bars around the board keep between frames: the toolbox strip's, the options bar's,
// the peek's hold and the audition's tempo field.
#include "client/src/options_bar/bar_gui.hpp"
#include "client/src/toolbox/app_toolbox.hpp"

namespace client::app {

struct BarsState {
  toolbox::ToolboxState toolbox;
  options_bar::OptionsBarState bar;
  // "Peek All" held down.
  options_bar::PeekHold peek_hold;
  // The audition row's tempo field while it is typed in or dragged.
  options_bar::TempoFieldState audition_tempo;
};

}  // namespace client::app
