#pragma once
// The chord layer's input from the window shell: the key presses of one frame's raw events, and
// the removal of the presses a chord consumed, so that neither the toolkit nor a text field sees
// them afterwards.
#include "client/src/chrome/chords.hpp"
#include "platform/src/shell/input.hpp"

namespace client::chrome {

// The shell's key as the chord layer numbers it; 0 for keys no chord uses.
int chord_key(platform::shell::Key key);
uint8_t chord_mods(const platform::shell::Modifiers& m);

// Presses (repeats included) in event order; `event_index` maps each back to its event.
struct ShellChords {
  ChordInput input;
  std::vector<std::size_t> event_index;
};
ShellChords chord_input_from(const platform::shell::RawInput& raw, bool text_focus);

}  // namespace client::chrome
