#pragma once
// Who has the keyboard this frame: a text field (a field with the keyboard's focus, a page text or
// a comment being edited, an input method's composition), a modal window, or the board. It is
// worked out once, before the frame's keys are read, and every reader of keys asks it: the tool
// letters, Delete, Space, the page keys and the pedal, the arrow scroll and the chords, and the
// windows' Escape and Enter.
#include <string>
#include <string_view>

namespace client::frame {

struct KeyboardOwner {
  bool text_field = false;
  bool modal_window = false;
  // A window that blocks the frame is open (a dialog working on the document or the lesson, or
  // the preferences): the board's keys are not read behind it. The other modal windows only read
  // their own Escape and Enter.
  bool blocked = false;
  // The modal window on top, the one opened last: it alone reads the frame's Escape and Enter, so
  // that one Escape closes one window and the one under it stays open. Empty when none is open.
  std::string top_window;
  // The board's keys act only while no text field has the keyboard and no window blocks the frame.
  bool board() const { return !text_field && !blocked; }
  // Whether the window named reads this frame's Escape and Enter: the modal window on top does;
  // with no modal window open, the windows and pop-ups beside the board do.
  bool keys_for(std::string_view window) const { return modal_window ? window == top_window : true; }
  // No modal window is open: a pop-up or window beside the board may take Escape.
  bool beside_board() const { return !modal_window; }
  friend bool operator==(const KeyboardOwner&, const KeyboardOwner&) = default;
};

// The owner of the frame being drawn, set once a frame where it is worked out, with the toolkit's
// context it was worked out for: the windows drawn deep inside the toolkit's calls, which no
// feature host reaches, read it here. Drawn in another context (or after the program that set
// it has gone), the board has the keyboard.
const KeyboardOwner& frame_keyboard();
void set_frame_keyboard(const void* toolkit, const KeyboardOwner& owner);

// Escape pressed in this frame and not repeated, read by the window named: true only for the
// window the frame's owner gives the key to.
bool escape_for(std::string_view window);
// Escape pressed in this frame while no modal window is open: what a pop-up or a window beside
// the board closes on.
bool escape_beside_board();
// Escape pressed in this frame and not repeated, whoever has the keyboard: what a card that is no
// window of its own to give the key to (the staff row's time field) closes on, under a dialog too.
bool escape_pressed();

}  // namespace client::frame
