#pragma once
// The tip pill's choices and the record of tool changes. Plain values: the pill's drawing lives
// in options_bar.cpp; what the tip ledger and the tools' editors own is reached through the small
// interfaces below.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/theme/shapes.hpp"
#include "client/src/document_actions/tips.hpp"
#include "client/src/tools/tool_type.hpp"

namespace client::ui::toolbar {

using tools::ToolType;

// ---------------------------------------------------------------------------------------------
// Tips

// How many tips of its own each tool has in the tip deck.
uint32_t tip_count(ToolType tool);

// The tip as shown (every leading character that is not ASCII, or is white space, removed) is the
// tip deck's, which sees a tip by these words.
using document_actions::tip_text;

// The toolbar code of the tip context: favourites 5, guitar 3, music 1, violin 2, piano 4, none 0,
// tested in that order.
struct ToolbarsShown {
  bool favourites = false, guitar = false, music = false, violin = false, piano = false;
};
uint8_t toolbar_code(const ToolbarsShown& shown);

struct TipContext {
  ToolType tool = ToolType::None;
  bool mover_selection = false;
  uint8_t toolbar = 0;
  bool operator==(const TipContext&) const = default;
};

// A uniform number in 0..n-1 (n > 0); tests inject their own.
using RandomBelow = std::function<uint32_t(uint32_t n)>;
RandomBelow default_random();

struct TipState {
  std::optional<TipContext> context;  // remembered from the last change
  uint32_t index = 0;
};

// A new random index for a tool with `count` tips that differs from the current one (modulo the
// count) whenever the count allows.
uint32_t pick_tip_index(uint32_t current, uint32_t count, const RandomBelow& random);
// Remembers a changed context and picks the index: the first new tip when there are new ones,
// else a random other tip. True when the context changed.
bool update_tip_context(TipState& state, const TipContext& now, bool new_tips_here, const RandomBelow& random);

// The text of the tip at the index (modulo the deck), through tip_text; empty for an empty deck.
std::string shown_tip(const std::vector<std::string>& deck, uint32_t index);
uint32_t next_tip_index(uint32_t index, std::size_t deck_length);

// The names under which the pill notes, among the chrome's rectangles of the frame, itself, its
// bulb's rectangle, its text's, and the area from the bulb to the end of the text: the page
// leaves a click that began in that area to the pill, and takes a press there that goes on into a
// stroke.
inline constexpr std::string_view kTipPill = "tip_pill";
inline constexpr std::string_view kTipBulbRect = "tip_bulb";
inline constexpr std::string_view kTipTextRect = "tip_text";
inline constexpr std::string_view kTipClickArea = "tip_click_area";

// The pill's place: its top-left corner and the widest its text may be.
struct TipPlacement {
  theme::Vec2 top_left;
  float text_max_width = 160;
};
// A metronome key that a short window puts beside the rail, where the pill would start, moves
// the pill right of it.
TipPlacement tip_placement(theme::Rect board, std::optional<theme::Rect> settings_pill,
                           std::optional<theme::Rect> tool_rail,
                           std::optional<theme::Rect> metronome_key = std::nullopt);

// The settings pill's left edge: 12 in from the board's, or 6 right of a rail along the left edge
// that reaches up into the pill's band (a short window), so that the rail hides no control.
float settings_pill_left(theme::Rect board, std::optional<theme::Rect> tool_rail,
                         std::optional<theme::Rect> metronome_key = std::nullopt);

// The tip ledger's answers for the current toolbar; "not available" until the ledger is there.
class TipLedger {
 public:
  virtual ~TipLedger() = default;
  virtual bool tip_bar_open_here() const { return false; }
  virtual std::vector<std::string> new_tips_here() const { return {}; }
  virtual std::vector<std::string> tip_deck() const { return {}; }
  virtual bool current_tip_is_new(uint32_t /*index*/) const { return false; }
  virtual void close_tip_bar_here() {}
};

// ---------------------------------------------------------------------------------------------
// Tool changes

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
