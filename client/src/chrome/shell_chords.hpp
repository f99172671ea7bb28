#pragma once
// The chord layer's input from the window shell: the key presses of one frame's raw events, in
// the shell's own key names.
#include "client/src/chrome/chords.hpp"
#include "platform/src/shell/input.hpp"

namespace client::chrome {

// Presses (repeats included) in event order.
ChordInput chord_input_from(const platform::shell::RawInput& raw, bool text_focus);

}  // namespace client::chrome
