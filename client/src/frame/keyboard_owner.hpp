#pragma once
// Who has the keyboard this frame: a text field (a field with the keyboard's focus, a page text or
// a comment being edited, an input method's composition), a modal window, or the board. It is
// worked out once, before the frame's keys are read, and every reader of keys asks it: the tool
// letters, Delete, Space, the page keys and the pedal, the arrow scroll and the chords.
namespace client::frame {

struct KeyboardOwner {
  bool text_field = false;
  bool modal_window = false;
  // The board's keys act only while neither a text field nor a modal window has the keyboard.
  bool board() const { return !text_field && !modal_window; }
  friend bool operator==(const KeyboardOwner&, const KeyboardOwner&) = default;
};

}  // namespace client::frame
