#pragma once
// What the options bar keeps between frames: its own state, the peek's hold and the audition
// row's tempo field.
#include "client/src/ui/toolbar/options_bar.hpp"

namespace client::ui::toolbar {

struct OptionsBarsState {
  OptionsBarState bar;
  // "Peek All" held down.
  shared::masking_tape::HoldToPeek peek_hold;
  // The audition row's tempo field while it is typed in or dragged.
  TempoFieldState audition_tempo;
};

}  // namespace client::ui::toolbar
