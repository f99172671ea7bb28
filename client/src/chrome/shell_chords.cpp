/*
 * Reduces a frame's raw shell events to its key presses, dropping releases and other events, and
 * passes the text focus flag along.
 */
#include "client/src/chrome/shell_chords.hpp"

#include <variant>

namespace client::chrome {

ChordInput chord_input_from(const platform::shell::RawInput& raw, bool text_focus) {
  ChordInput out;
  out.text_focus = text_focus;
  for (const platform::shell::Event& e : raw.events)
    if (const auto* k = std::get_if<platform::shell::KeyEvent>(&e); k && k->pressed)
      out.presses.push_back({k->key, k->modifiers, false});
  return out;
}

}  // namespace client::chrome
