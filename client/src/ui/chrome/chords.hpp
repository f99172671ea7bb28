#pragma once
// The notation toolbar's keys over the window's key presses of a frame, named as the window shell
// names every key; a press a key takes is marked consumed.
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/src/shell/input.hpp"

namespace client::ui::chrome {

struct KeyPress {
  platform::shell::Key key{};
  platform::shell::Modifiers mods;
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
  bool fullscreen = false;  // the window is in full screen, where the toolbar is not drawn
};
struct NotationKeys {
  bool give_back = false;
  std::optional<std::size_t> digit;  // 1 to 9, the last one pressed
};
NotationKeys notation_toolbar_keys(ChordInput& input, const NotationKeyContext& ctx);

}  // namespace client::ui::chrome
