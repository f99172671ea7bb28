#pragma once
// Who has the keyboard this frame: a text field (a field with the keyboard's focus, a page text or
// a comment being edited, an input method's composition), a modal window, or the board. It is
// worked out once, before the frame's keys are read, and every reader of keys asks it: the tool
// letters, Delete, Space, the page keys and the pedal, the arrow scroll and the chords, and the
// windows' Escape and Enter.
#include <string>
#include <string_view>
#include <vector>

#include "platform/src/shell/input.hpp"

struct ImGuiContext;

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
  // A control beside the board (a key of the rail or the strip, a checkbox of a bar, a dropdown's
  // trigger) holds the keyboard's focus, taken with Tab: Space, Enter, the arrows and Escape are
  // its own, and neither the pedal nor the board reads them. The other keys stay the board's.
  bool control = false;
  // The board's keys act only while no text field has the keyboard and no window blocks the frame.
  bool board() const { return !text_field && !blocked; }
  // Whether the window named reads this frame's Escape and Enter: the modal window on top does;
  // with no modal window open, the windows and pop-ups beside the board do.
  bool keys_for(std::string_view window) const { return modal_window ? window == top_window : true; }
  // No modal window is open: a pop-up or window beside the board may take Escape.
  bool beside_board() const { return !modal_window; }
  friend bool operator==(const KeyboardOwner&, const KeyboardOwner&) = default;
};

// The keyboard's focus among the controls beside the board, kept from frame to frame.
struct ControlFocus {
  bool held = false;
  // Frames begun while held with no control focused: the toolkit places the focus a frame after
  // the Tab that asked for it, so one such frame is the Tab's own.
  int unfocused = 0;
};

// Reads the events of the frame about to begin and says whether a control beside the board holds
// the keyboard in it. Tab or Shift+Tab (without Control or Alt) while the board has the keys and
// no modal window is open enters the toolkit's focus traversal: in the window beside the board
// that has the toolkit's focus, else in the first of `entry_windows` shown; Escape, any press of a
// pointer button (a click on the board among them), a modal window or a text field taking the
// keys, or the focused control going away gives every key back to the pedal and the board. Sets
// `owner.control`, and turns the toolkit's keyboard navigation on while a control holds the focus
// or a window that blocks the frame has the keys (no text field having them). `board_window` is
// the board's own window, never entered.
// Returns whether the control had the keys when these events came (the Escape that gives them
// back among them), so that the caller takes its keys from the board's.
bool follow_control_focus(ImGuiContext* imgui, ControlFocus& focus, const std::vector<platform::shell::Event>& events,
                          KeyboardOwner& owner, std::string_view board_window,
                          const std::vector<std::string_view>& entry_windows);

// The presses a focused control takes from the board's keys: Space, Enter, the arrows and Escape
// with no modifier held (their releases stay, so that the pedal lets go of a key it holds).
void drop_control_keys(std::vector<platform::shell::KeyEvent>& keys);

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
