#pragma once
// Keyboard diagrams: a piano keyboard of two or three octaves with finger dots, placed from a
// preset dial, edited in its editor and committed (an emptied diagram goes).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/src/instrument_tools/stamp_dials.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "shared/src/piano_keyboard/keyboard_layout.hpp"
#include "shared/src/piano_keyboard/keyboard_options.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"

namespace client::instrument_tools {

namespace pk = ::shared::piano_keyboard;

struct KeyboardArmed {
  pk::KeyboardPreset preset = pk::KeyboardPreset::FiveFinger;
  uint8_t octaves = 2;
  pk::KeyLabels labels = pk::KeyLabels::Fingers;
  pk::KeyboardHand hand = pk::KeyboardHand::Right;
  float scale = 1.0f;
  std::array<uint8_t, 4> color = {0, 0, 0, 255};
};

// The editor open on one diagram: its id, the working copy the user changes, and the editor
// control's state (whether its panel has been shown for a frame, so that the click that opened it
// does not close it).
struct PianoKeyboardEditor {
  std::string id;
  pk::PianoKeyboardData working;
  bool shown = false;
};

struct KeyboardTool {
  KeyboardArmed armed;
  std::optional<PianoKeyboardEditor> editor;
  std::optional<std::string> last_placed;
  std::function<void(const KeyboardArmed&)> save_settings;  // unset: nothing saved
};

std::optional<pk::PianoKeyboardData> stored_piano_keyboard(const StampTarget& t, std::string_view id);
// Sanitised and written as an undo step of its own.
void write_piano_keyboard(StampTarget& t, pk::PianoKeyboardData d);
// A pick arms its preset and saves the armed values; a diagram of the armed values is placed
// (kept on the page w × h at zoom 1) and selected.
std::string place_keyboard_from_dial(StampTarget& t, KeyboardTool& tool, uint16_t page, Vec2 pos, Vec2 d, float w,
                                     float h);
void edit_piano_keyboard(StampTarget& t, KeyboardTool& tool, std::string_view id);
// Closes the editor: a copy with dots is written unless it equals the stored diagram; an
// emptied one is removed (the selection naming it cleared). True when written or removed.
bool commit_piano_keyboard_editor(StampTarget& t, KeyboardTool& tool);
// The open editor's octaves, labels, hand, scale and colour become the armed values, so that the
// next diagram starts from the look the user gave this one.
void arm_editor_look(KeyboardTool& tool);
// Clamps and saves the armed values, then carries the armed scale and colour (only those) into
// the editor's working copy while it is open (nothing written), else into the diagram in hand:
// the selected one, else the one placed last, written when it changes. True when something changed.
bool apply_piano_keyboard_style(StampTarget& t, KeyboardTool& tool);
// The armed octaves, labels, hand, scale and colour as the tool's current choices (the preset
// stays).
void adopt_armed_look(const KeyboardTool& tool, tools::ToolStyles& s);

// The first diagram of the page (in the map's order) whose box, grown by 2 screen points on every
// side, holds the point: `pos` in page fractions, the page `w` × `h` screen points at `zoom`. Read
// in the hit test's write transaction; the read form serves the searches that hold only a read
// transaction (the hover and the clicks).
std::optional<tools::SelectedItem> piano_keyboard_at(const platform::crdt::TransactionMut& txn, uint16_t page,
                                                     Vec2 pos, float w, float h, float zoom);
std::optional<tools::SelectedItem> piano_keyboard_at(const platform::crdt::ReadTxn& txn, uint16_t page, Vec2 pos,
                                                     float w, float h, float zoom);
namespace piano_keyboard {
// A diagram from a document value: a byte buffer in the view-frame record encoding; any other
// value, or bytes that do not decode, give none.
std::optional<pk::PianoKeyboardData> decode(const platform::crdt::Value& value);
// The diagram moved by (dx, dy) page fractions, its corner kept within 0..1, written in the
// caller's transaction and copied into the sidecar's diagrams (in the unturned page frame).
void move_in(platform::crdt::TransactionMut& txn, sidecar::ById<pk::PianoKeyboardData>& keyboards, std::string_view id,
             float dx, float dy);
}  // namespace piano_keyboard

}  // namespace client::instrument_tools
