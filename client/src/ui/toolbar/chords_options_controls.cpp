/*
 * Draws the chords row for one frame and reports what was clicked, leaving the armed and stored
 * chords untouched. ChordsRow::show fills ChordRowValues from the selected stamp or the armed
 * chord, calls show_chords_row, and applies the returned report straight away. Several controls
 * turn a table position into an enum value or the reverse, so the order of those tables matters.
 */
#include "client/src/ui/toolbar/chords_options.hpp"

#include <array>

#include "client/src/ui/toolbar/rows.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/dropdown.hpp"
#include "imgui.h"

namespace client::ui::toolbar {

namespace cs = shared::chord_symbol;

// The number must mean the same ChordSize that ChordsRow::show casts a picked index back to before
// asking cs::points for the size.
uint8_t chord_size_index(float size) { return static_cast<uint8_t>(cs::nearest(size)); }

// Outside a room the audience is ignored, so a kept choice of Room still reads as heard by you
// alone. Room and Both share the first text.
std::string chord_play_tooltip(bool in_room, AuditionAudience audience) {
  if (in_room && audience != AuditionAudience::JustMe) return "Hear this chord, played to the room";
  return "Hear this chord. Only you hear it.";
}

ChordRowReport show_chords_row(ui::toolbar::Row& row, const ChordRowValues& v) {
  ChordRowReport r;
  row.set_item_spacing(3, 0);
  // The tool's badge, lit while the row shows a selected stamp.
  ui::toolbar::draw_badge(row, "C\u2077 Chords", ui::toolbar::row_accent(theme::active_theme()), v.stamp_selected);
  draw_separator(row);
  // A click reports the same flag whether the builder is open or closed; the caller decides which
  // way to toggle.
  r.builder = ui::toolbar::draw_segment(row, v.chord_label + " ⏷", v.builder_open)
                  .fancy_tooltip(v.stamp_selected ? "Edit this chord in the builder"
                                                  : "Build the chord the next click stamps")
                  .clicked;
  row.space(4);
  struct Quick {
    std::string_view label, tip;
  };
  static constexpr std::array<Quick, 7> kQuick = {{
      {"Maj", "Major triad on this root"},
      {"Min", "Minor triad on this root"},
      {"Triad", "Keep the quality, drop the 7th and extensions"},
      {"Dim", "Diminished triad on this root"},
      {"Dom7", "Dominant seventh on this root"},
      {"7th", "Add the 7th that fits this quality (maj7, m7, dim7, 7sus4)"},
      {"Phryg", "Minor triad tagged Phrygian (sounds its ♭2)"},
  }};
  // The index itself becomes the QuickChord, so kQuick must follow that enum's order: a click on
  // "Dom7", at index 4, reports the value numbered 4.
  for (std::size_t i = 0; i < kQuick.size(); ++i)
    if (ui::toolbar::draw_segment(row, kQuick[i].label, false).fancy_tooltip(kQuick[i].tip).clicked)
      r.quick = static_cast<cs::QuickChord>(i);
  draw_separator(row);
  if (ui::toolbar::draw_segment(row, "maj7", v.style == cs::NotationStyle::Standard)
          .fancy_tooltip("Standard spelling: Cmaj7, Dm7, Bm7♭5, Cdim")
          .clicked)
    r.style = cs::NotationStyle::Standard;
  if (ui::toolbar::draw_segment(row, "Δ7", v.style == cs::NotationStyle::Symbolic)
          .fancy_tooltip("Symbols: CΔ7, D-7, Bø7, C°")
          .clicked)
    r.style = cs::NotationStyle::Symbolic;
  row.space(4);
  static constexpr std::array<Quick, 3> kSizes = {
      {{"S", "Compact chord symbols"}, {"M", "Standard size"}, {"L", "Prominent chord symbols"}}};
  const uint8_t shown = chord_size_index(v.size);
  for (uint8_t i = 0; i < 3; ++i)
    if (ui::toolbar::draw_segment(row, kSizes[i].label, shown == i).fancy_tooltip(kSizes[i].tip).clicked)
      r.size_index = i;
  draw_separator(row);
  r.color = pen_swatches(row, v.color);
  row.spacing = 4;
  if (v.stamp_selected) {
    draw_separator(row);
    // Play and Stop are one button with one report; v.playing changes only its label and lit
    // state. With no stamp selected, r.play stays false.
    r.play = ui::toolbar::draw_segment(row, v.playing ? "■ Stop" : "▶ Play", v.playing)
                 .fancy_tooltip(chord_play_tooltip(v.in_room, v.audience))
                 .clicked;
    if (v.in_room) {
      // Read by the audience's numeric value, so the lines must stay in the enum's order. The
      // tooltip describes the audience in force, not the entry under the pointer.
      static constexpr std::array<std::string_view, 3> kLines = {"Only you hear the chord",
                                                                 "The room hears the chord; this device stays silent",
                                                                 "The room and you hear the chord"};
      std::vector<ui::toolbar::OptionEntry<AuditionAudience>> entries;
      for (AuditionAudience a : {AuditionAudience::JustMe, AuditionAudience::Room, AuditionAudience::Both})
        entries.push_back({std::string(audience_label(a)), a == v.audience, a});
      r.audience = ui::toolbar::segment_dropdown_tip<AuditionAudience>(
          row, "chords_audience", std::string(audience_label(v.audience)) + " ⏷", false,
          std::string(kLines[static_cast<std::size_t>(v.audience)]), std::move(entries));
    }
  }
  return r;
}

}  // namespace client::ui::toolbar
