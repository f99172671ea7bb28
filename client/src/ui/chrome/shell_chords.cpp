/*
 * Turns one frame's key events into chord input, dropping releases and keeping the remaining
 * presses in the order they arrived.
 */
#include "client/src/ui/chrome/shell_chords.hpp"

namespace client::ui::chrome {

ChordInput chord_input_from(std::span<const platform::shell::KeyEvent> keys, bool text_focus) {
  ChordInput out;
  out.text_focus = text_focus;
  for (const platform::shell::KeyEvent& k : keys)
    if (k.pressed) out.presses.push_back({k.key, k.modifiers, false});
  return out;
}

}  // namespace client::ui::chrome
