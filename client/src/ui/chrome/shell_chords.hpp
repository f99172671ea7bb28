#pragma once
// The chord layer's input from the window shell: the key presses among one frame's key events,
// in the shell's own key names.
#include <span>

#include "client/src/ui/chrome/chords.hpp"
#include "platform/src/shell/input.hpp"

namespace client::ui::chrome {

// Presses (repeats included) in event order.
ChordInput chord_input_from(std::span<const platform::shell::KeyEvent> keys, bool text_focus);

}  // namespace client::ui::chrome
