#pragma once
// What the options bar keeps between frames: its own state and the peek's hold.
#include "client/src/ui/toolbar/options_bar.hpp"

namespace client::ui::toolbar {

struct OptionsBarsState {
  OptionsBarState bar;
  // "Peek All" held down.
  shared::masking_tape::HoldToPeek peek_hold;
};

}  // namespace client::ui::toolbar
