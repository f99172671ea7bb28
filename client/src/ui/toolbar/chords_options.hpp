#pragma once
// The chords row's controls as a report function.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/src/history/history.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/ui/toolbar/audition_options.hpp"
#include "client/src/ui/toolbar/basic_rows.hpp"
#include "shared/src/chord_symbol/mod.hpp"

namespace client::ui::toolbar {

// ---------------------------------------------------------------------------------------------
// Chords row.

struct ChordRowValues {
  std::string chord_label;  // the chord formatted in the shown style
  shared::chord_symbol::NotationStyle style = shared::chord_symbol::NotationStyle::Standard;
  bool stamp_selected = false, builder_open = false;
  float size = 20;
  Rgba color{58, 58, 60, 255};
  bool playing = false, in_room = false;  // in a room whose connection is up
  AuditionAudience audience = AuditionAudience::JustMe;
};
struct ChordRowReport {
  bool builder = false, play = false;
  std::optional<shared::chord_symbol::QuickChord> quick;
  std::optional<shared::chord_symbol::NotationStyle> style;
  std::optional<uint8_t> size_index;
  std::optional<Rgba> color;
  std::optional<AuditionAudience> audience;
};
// The size segment shown selected: 0 S, 1 M, 2 L.
uint8_t chord_size_index(float size);
std::string chord_play_tooltip(bool in_room, AuditionAudience audience);
ChordRowReport show_chords_row(ui::toolbar::Row& row, const ChordRowValues& v);


}  // namespace client::ui::toolbar
