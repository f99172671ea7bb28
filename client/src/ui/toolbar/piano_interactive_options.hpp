#pragma once
// The piano tools' rows: the piano mark row (touch and harmony marks) and the piano keyboard
// diagram row, with the piano palette they and the piano guide row (piano_guide_options.hpp)
// share: their controls as report functions, and what a report does to the armed values, the
// settings and the mark in hand (through the mark guard).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/src/history/history.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/ui/toolbar/basic_rows.hpp"
#include "client/src/ui/toolbar/mark_guard.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"

namespace client::ui::toolbar {

// The piano palette, in order: Graphite, RH blue, LH amber, Red, Gold, Green.
const std::vector<ui::toolbar::InkEntry>& piano_palette();

// Swatches then the any-colour button on an armed colour; true when it changed.
bool piano_colour_choice(ui::toolbar::Row& row, std::string_view picker_id, Rgba& colour);

// ---------------------------------------------------------------------------------------------
// Piano mark row.

// Voices: 0 none, 1 soprano, 2 alto, 3 tenor, 4 bass.
uint8_t next_harmony_voice(uint8_t shown);
std::string voice_segment_label(uint8_t shown);

struct PianoMarkReport {
  bool voice_clicked = false;
  StampReport style;
};
PianoMarkReport show_piano_mark_row(ui::toolbar::Row& row, bool harmony_tool, uint8_t shown_voice,
                                    StampValues stamp);

// The voice click: the next voice becomes the armed one, and the mark in hand (a harmony mark)
// takes it when the guard lets it through. Returns whether the document-changed flag goes up
// (a piano mark in hand, changed or not).
bool apply_voice_cycle(uint8_t& armed_voice, uint8_t shown_voice,
                       const std::optional<shared::piano_keyboard::PianoMarkData>& in_hand, const MarkGuard& guard,
                       const std::function<void(const shared::piano_keyboard::PianoMarkData&)>& write);

// ---------------------------------------------------------------------------------------------
// Piano keyboard row.

struct KeyboardValues {
  shared::piano_keyboard::KeyboardPreset preset = shared::piano_keyboard::KeyboardPreset::FiveFinger;
  uint8_t octaves = 2;
  shared::piano_keyboard::KeyLabels labels = shared::piano_keyboard::KeyLabels::Fingers;
  shared::piano_keyboard::KeyboardHand hand = shared::piano_keyboard::KeyboardHand::Right;
  float scale = 1.0f;
  Rgba color{58, 58, 60, 255};
  bool operator==(const KeyboardValues&) const = default;
};
struct KeyboardReport {
  KeyboardValues values;
  bool edit_keys = false;
  bool octaves = false, labels = false, hand = false;  // arming clicks, saved and applied
  bool style = false;                                  // scale or colour
};
KeyboardReport show_piano_keyboard_row(ui::toolbar::Row& row, KeyboardValues values, bool editor_open,
                                       bool diagram_to_edit);

// Saves the arming: the six keyboard keys from the armed values (octaves and scale clamped).
void save_keyboard_arming(KeyboardValues& armed, history::HistoryManager& history);
// The keyboard editor's working copy replaced by `change` of it, sanitised; true when the copy now
// differs from before (nothing is written: the editor's commit writes).
bool rework_working_copy(shared::piano_keyboard::PianoKeyboardData& working,
                         const std::function<shared::piano_keyboard::PianoKeyboardData(
                             shared::piano_keyboard::PianoKeyboardData)>& change);
// The diagram with the one value this frame's click changed (octaves, labels or hand) from the
// row's values; its other fields stay its own.
shared::piano_keyboard::PianoKeyboardData keyboard_with_change(const shared::piano_keyboard::PianoKeyboardData& d,
                                                               const KeyboardReport& r);

}  // namespace client::ui::toolbar
