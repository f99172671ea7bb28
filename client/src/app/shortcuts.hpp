#pragma once
// The board's keyboard shortcuts as a table read in a fixed order over this frame's key presses.
// Command is Control on this system, so the two shortcuts of a row are the same keys. A pattern
// without Shift also matches a press that holds Shift, which is why the Shift rows come first.
// Every row but Escape consumes its press.
#include <cstdint>
#include <vector>

#include "platform/src/shell/input.hpp"

namespace client::app::shortcuts {

enum class Action : std::uint8_t {
  ToggleTimeline,
  Transposition,
  NextPage,
  PreviousPage,
  TogglePageView,
  ShareRoom,
  RequestPresent,
  CrownPresenter,
  StandDown,
  SaveAs,
  Save,
  Redo,
  Undo,
  Escape,
  Fullscreen,
};

// What the rows' conditions look at.
struct Gate {
  bool modal_open = false;
  // A text field has the keyboard: undo, redo, saving and the page keys belong to it.
  bool text_entry_active = false;
  bool notation_read = false;  // a reading of the score found notation on at least one page
  bool local_document = false;
  bool in_room = false;
  bool hosting = false;
  bool presenting = false;        // this client is the active presenter
  bool other_presenting = false;  // someone else is
  bool timeline_locked = false;
};

// The actions of this frame's presses, in press order; consumed presses are removed from `keys`.
std::vector<Action> read_shortcuts(std::vector<platform::shell::KeyEvent>& keys, const Gate& gate);

}  // namespace client::app::shortcuts
