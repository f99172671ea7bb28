#pragma once
// The notation toolbar's keys over the window's key presses of a frame, numbered as the window
// library numbers them; a press a key takes is marked consumed.
#include <cstdint>
#include <cstddef>
#include <optional>
#include <vector>

namespace client::chrome {

// Key codes as the window library numbers them (printable keys are their ASCII upper case).
namespace keys {
inline constexpr int Space = 32, Comma = 44, Minus = 45, Zero = 48, One = 49, Two = 50, Nine = 57, Equal = 61;
inline constexpr int A = 65;
constexpr int letter(char c) { return A + (c - 'A'); }
inline constexpr int Escape = 256, Right = 262, Left = 263, F11 = 300, KeypadSubtract = 333, KeypadAdd = 334;
}  // namespace keys

// Modifier bits as the window library reports them.
namespace mods {
inline constexpr uint8_t Shift = 0x1, Ctrl = 0x2, Alt = 0x4, Super = 0x8;
}

struct KeyPress {
  int key = 0;
  uint8_t mods = 0;
  bool consumed = false;
};

struct ChordInput {
  std::vector<KeyPress> presses;  // this frame's presses, in order
  bool text_focus = false;        // a text field has the keyboard focus
};

// The notation toolbar's keys. Escape, while a toolbar mark is armed, gives back the tool kept for
// it (and then puts nothing else away); a digit 1 to 9 with no modifier held picks the bar's mark
// at that place. Both only while no modal is open, the rehearsal timeline is closed and no text
// field has the keys; the digits only while the toolbar is shown.
struct NotationKeyContext {
  bool modal = false;
  bool timeline_open = false;
  bool toolbar_shown = false;
  bool armed = false;  // a toolbar mark is armed and a tool is kept for it
};
struct NotationKeys {
  bool give_back = false;
  std::optional<std::size_t> digit;  // 1 to 9, the last one pressed
};
NotationKeys notation_toolbar_keys(ChordInput& input, const NotationKeyContext& ctx);

}  // namespace client::chrome
