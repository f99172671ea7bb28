#pragma once
// The record of tool changes: the rail's memory of each hub's last tool, and once a frame what a
// change of the tool in hand closes. Plain values; what the tools' editors own is reached through
// the small interface below.
#include <array>
#include <cstddef>
#include <optional>

#include "client/src/tools/tool_type.hpp"

namespace client::ui::toolbar {

using tools::ToolType;

// The rail's memory of each hub's last tool: slot 0 the Eraser-or-BarFixer slot, 1..3 the guitar
// hub, 4..6 the violin hub, 7..9 the piano hub.
inline constexpr std::size_t kEraseFixSlot = 0, kGuitarSlots = 1, kViolinSlots = 4, kPianoSlots = 7;
using HubMemory = std::array<ToolType, 10>;
HubMemory default_hub_memory();
// The slots a tool writes (-1: none) for the guitar, violin and piano hubs, and the erase slot.
struct HubSlots {
  int guitar = -1, violin = -1, piano = -1;
  bool erase_fix = false;
};
HubSlots hub_slots(ToolType tool);
void write_hub_slots(HubMemory& hubs, ToolType tool);

// What the tools keep pending while a tool is in hand. Closing them is the tools' business; until
// the tools offer these, each does nothing and reports that nothing was written.
class PendingEditors {
 public:
  virtual ~PendingEditors() = default;
  virtual void clear_selection() {}
  virtual void reset_notation_marks() {}
  virtual bool commit_fretboard_editor() { return false; }
  virtual void clear_pending_texts_and_dials() {}
  virtual bool commit_violin_fingerboard_editor() { return false; }
  virtual void clear_unfinished_items() {}
  virtual void put_down_staff() {}
  virtual bool commit_piano_keyboard_editor() { return false; }
  // Sends the document's change to the room at once.
  virtual void broadcast_crdt_update() {}
};

struct ToolChangeRecord {
  ToolType previous = ToolType::None;                // the tool of the previous frame
  std::optional<ToolType> before_last_change;        // never None
  HubMemory hubs = default_hub_memory();
};

// Once a frame: the tool's hub slots, and on a real change the selection cleared and every
// pending editor closed (each commit that wrote is broadcast at once). True on a change.
bool note_tool_change(ToolChangeRecord& record, ToolType current, PendingEditors& editors);
// A tool handed back as it stood before a passing switch (the notation toolbar's saved tool when
// the toolbar is switched off): in hand again without a change to see, and remembered as the
// previous tool, so Ctrl+R has nothing to go back to.
void restore_tool(ToolChangeRecord& record, ToolType tool);

}  // namespace client::ui::toolbar
