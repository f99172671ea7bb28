/*
 * Draws the piano mark and keyboard rows and carries their clicks into armed values, settings and
 * marks. The row functions edit a copy of the values and return it in a report, so nothing is
 * stored until the caller acts on that report. `apply_voice_cycle` handles the voice click, while
 * `save_keyboard_arming` stores the keyboard values. `keyboard_with_change` turns a keyboard
 * report into a new diagram, and `rework_working_copy` runs a change on the editor's copy.
 */
#include "client/src/ui/toolbar/piano_interactive_options.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "client/src/theme/dropdown.hpp"
#include "shared/src/piano_keyboard/mark_layout.hpp"
#include "shared/src/piano_keyboard/keyboard_layout.hpp"
#include "imgui.h"

namespace client::ui::toolbar {

namespace pk = shared::piano_keyboard;

const std::vector<ui::toolbar::InkEntry>& piano_palette() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const std::vector<ui::toolbar::InkEntry> k = {
      {"Graphite", {0x3a, 0x3a, 0x3c, 255}}, {"RH blue", {0x1c, 0x42, 0x96, 255}},
      {"LH amber", {0xc8, 0x78, 0x00, 255}}, {"Red", {0xc4, 0x28, 0x28, 255}},
      {"Gold", {0xb8, 0x86, 0x0b, 255}},     {"Green", {0x1b, 0x8a, 0x3a, 255}},
  };
  return k;
}

bool piano_colour_choice(ui::toolbar::Row& row, std::string_view picker_id, Rgba& colour) {
  return palette_and_picker(row, piano_palette(), picker_id, colour);
}

// Wraps after the bass: 3 gives 4, and 4 gives 5 % 5 = 0, no voice.
uint8_t next_harmony_voice(uint8_t shown) { return static_cast<uint8_t>((shown + 1) % 5); }

std::string voice_segment_label(uint8_t shown) {
  static constexpr std::array<std::string_view, 5> k = {"Voice –", "Voice S", "Voice A", "Voice T", "Voice B"};
  // A voice above 4 would index past the array, so it reads as the bass.
  return std::string(k[std::min<uint8_t>(shown, 4)]);
}

PianoMarkReport show_piano_mark_row(ui::toolbar::Row& row, bool harmony_tool, uint8_t shown_voice,
                                    StampValues stamp) {
  PianoMarkReport r;
  row.set_item_spacing(3, 0);
  if (harmony_tool) {
    r.voice_clicked = ui::toolbar::draw_segment(row, voice_segment_label(shown_voice), shown_voice != 0)
                          .fancy_tooltip("Which voice sings over the others: none, soprano, alto, tenor, bass")
                          .clicked;
    row.space(4);
    ui::toolbar::draw_separator(row);
  }
  r.style.changed = piano_colour_choice(row, "piano_mark_any_colour", stamp.color);
  row.spacing = 4;
  row.space(6);
  r.style.changed |= ui::toolbar::draw_slider_sized(row, "Size", stamp.size, {10, 120}, 76);
  // Taken after both controls have run, so the report holds this frame's colour and size, or the
  // given ones when neither moved.
  r.style.values = stamp;
  return r;
}

bool apply_voice_cycle(uint8_t& armed_voice, uint8_t shown_voice, const std::optional<pk::PianoMarkData>& in_hand,
                       const MarkGuard& guard, const std::function<void(const pk::PianoMarkData&)>& write) {
  // Steps from the voice shown, not the armed one: with 2 shown and 0 armed, 3 is armed. This
  // comes before the checks below, so the click counts even with no mark in hand.
  armed_voice = next_harmony_voice(shown_voice);
  if (!in_hand) return false;
  const auto updated = in_hand->with_voice(static_cast<pk::VoiceBalance>(std::min<uint8_t>(armed_voice, 4)));
  // A mark that yields no version with a voice is left unwritten, though the armed voice has
  // already moved on.
  if (!updated) return false;
  rewrite_mark(guard, *in_hand, *updated, write);
  return true;
}

KeyboardReport show_piano_keyboard_row(ui::toolbar::Row& row, KeyboardValues v, bool editor_open,
                                       bool diagram_to_edit) {
  KeyboardReport r;
  row.set_item_spacing(3, 0);
  // Must stay paired with `EndDisabled`, so no return may come between them.
  ImGui::BeginDisabled(editor_open || !diagram_to_edit);
  r.edit_keys = ui::toolbar::draw_segment(row, "Edit Keys ⏷", editor_open)
                    .fancy_tooltip("Open the keys over the diagram: click a key for a finger")
                    .clicked;
  ImGui::EndDisabled();
  row.space(4);
  if (ui::toolbar::draw_segment(row, fmt::format("{} oct", v.octaves), false)
          .fancy_tooltip("Two or three octaves")
          .clicked) {
    // The label above was drawn from the old count; the new one appears once the caller passes the
    // reported values back in.
    v.octaves = pk::clamp_octaves(pk::next_octaves(v.octaves));
    r.octaves = true;
  }
  if (ui::toolbar::draw_segment(row, v.labels == pk::KeyLabels::Fingers ? "1–5" : "C D E", false)
          .fancy_tooltip("Finger numbers or pitch names")
          .clicked) {
    v.labels = v.labels == pk::KeyLabels::Fingers ? pk::KeyLabels::Pitches : pk::KeyLabels::Fingers;
    r.labels = true;
  }
  if (ui::toolbar::draw_segment(row, v.hand == pk::KeyboardHand::Right ? "RH" : "LH", false)
          .fancy_tooltip("The hand a new shape is fingered for")
          .clicked) {
    v.hand = v.hand == pk::KeyboardHand::Right ? pk::KeyboardHand::Left : pk::KeyboardHand::Right;
    r.hand = true;
  }
  if (ui::toolbar::draw_segment(row, "Scale: " + pk::scale_label(v.scale), false)
          .fancy_tooltip("Click for the next size")
          .clicked) {
    v.scale = pk::next_scale(v.scale);
    // Scale shares the `style` flag with colour, so `keyboard_with_change` ignores both.
    r.style = true;
  }
  row.space(4);
  ui::toolbar::draw_separator(row);
  r.style |= piano_colour_choice(row, "piano_keyboard_any_colour", v.color);
  r.values = v;
  return r;
}

void save_keyboard_arming(KeyboardValues& armed, history::HistoryManager& history) {
  // Clamps the caller's own values too, so the armed state and the saved settings agree.
  armed.scale = pk::clamp_scale(armed.scale);
  armed.octaves = pk::clamp_octaves(armed.octaves);
  history::HistoryConfig& c = history.config;
  c.last_piano_keyboard_preset = armed.preset;
  c.last_piano_keyboard_octaves = pk::clamp_octaves(armed.octaves);
  c.last_piano_keyboard_labels = armed.labels;
  c.last_piano_keyboard_hand = armed.hand;
  c.last_piano_keyboard_scale = pk::clamp_scale(armed.scale);
  c.last_piano_keyboard_color = armed.color;
  history.save();
}

bool rework_working_copy(pk::PianoKeyboardData& working,
                         const std::function<pk::PianoKeyboardData(pk::PianoKeyboardData)>& change) {
  // Sanitising comes before the comparison, so an edit that it undoes counts as no difference.
  pk::PianoKeyboardData next = change(working).sanitized();
  const bool differs = !(next == working);
  working = std::move(next);
  return differs;
}

// Copies flagged fields only: an octave click while the left hand is armed leaves a right-hand
// diagram right-handed.
pk::PianoKeyboardData keyboard_with_change(const pk::PianoKeyboardData& d, const KeyboardReport& r) {
  pk::PianoKeyboardData out = d;
  if (r.octaves) out.set_octaves(r.values.octaves);
  if (r.labels) out.labels = r.values.labels;
  if (r.hand) out.hand = r.values.hand;
  return out;
}

}  // namespace client::ui::toolbar
