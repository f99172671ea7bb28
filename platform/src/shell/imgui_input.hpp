#pragma once
// Feeding the shell's raw events into ImGui 1.86's input state. Shared by the window and the
// headless harness, so both see input exactly alike.
#include <array>
#include <deque>
#include <vector>

#include "platform/src/shell/input.hpp"

struct ImGuiIO;
struct ImGuiContext;

namespace platform::shell {

// What the shell remembers between frames: ImGui 1.86 reads input as state (positions, buttons
// and keys held), not as events.
struct InputState {
  Vec2 pointer{-3.0e38f, -3.0e38f};  // far away: no pointer over the window
  std::array<bool, kMouseButtonCount> buttons{};
  std::array<bool, kKeyCount> keys{};
  Modifiers modifiers;
  bool focused = true;
  // Every position the pointer was reported at in the coming frame, in order (the last is
  // `pointer`): a fast stroke keeps the corners it passed between frames.
  std::vector<Vec2> trail;
};

// Points io.KeyMap at our Key values (our keys index io.KeysDown[] directly).
void install_key_map(ImGuiIO& io);

// Applies queued events in order to `state` and to `io` for the coming frame. A button or key
// that would change twice in one frame (a click whose press and release arrive together) is not
// lost: the event that would undo this frame's change and everything after it stay in `queue` for
// the next frame. While a text field has the keys (`typing`), a key that types a character (no
// Control, Alt or command key held) does not hold back what follows it: a text field reads the
// typed text, not those keys, so every character queued reaches it in the frame it arrives, and
// the key ends the frame as its last event left it. Text that follows a key a text field acts on
// (Enter, an arrow, Backspace, a chord) waits for the next frame, after that key, and so does a
// change of the modifiers after it, so that a chord is seen with the modifiers it was pressed
// with. Dropped files are moved to `dropped`. Returns true when events were left over.
bool apply_events(ImGuiIO& io, InputState& state, std::deque<Event>& queue, std::vector<FileDropped>& dropped,
                  bool typing = false);

// Whether a text field of the current context asked for the keyboard in the frame just ended.
bool text_field_has_keys();

// Takes this frame's press of `key` from the widgets of `imgui`, before the frame begins or
// inside it: a widget reads a key as pressed when its held time is zero, which the frame's start
// makes of a key that was up; the time is set just past zero instead, so the key counts as held
// since before (and is not pressed again while it stays down). Nothing without a context.
void take_key_press(ImGuiContext* imgui, Key key);

// Convenience for application code: the state of one of our keys in the current GUI context.
bool key_down(Key key);
bool key_pressed(Key key, bool repeat = true);

}  // namespace platform::shell
