#pragma once
// The chords row and the hairpin row: controls as report functions; the hairpin's report is
// applied here too (armed values, the five settings keys, the hairpin in hand through the guard).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/src/history/history.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/ui/toolbar/audition_options.hpp"
#include "client/src/ui/toolbar/basic_rows.hpp"
#include "client/src/ui/toolbar/mark_guard.hpp"
#include "shared/src/chord_symbol/mod.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"

namespace client::ui::toolbar {

// ---------------------------------------------------------------------------------------------
// Chords row.

struct ChordRowValues {
  std::string chord_label;  // the chord formatted in the shown style
  shared::chord_symbol::NotationStyle style = shared::chord_symbol::NotationStyle::Standard;
  bool stamp_selected = false, builder_open = false;
  float size = 20;
  Rgba color{58, 58, 60, 255};
  bool playing = false, room_host = false;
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
std::string chord_play_tooltip(bool room_host, AuditionAudience audience);
ChordRowReport show_chords_row(ui::toolbar::Row& row, const ChordRowValues& v);

// ---------------------------------------------------------------------------------------------
// Hairpin row.

struct HairpinArmed {
  shared::hairpin_guide::HairpinKind kind = shared::hairpin_guide::HairpinKind::Crescendo;
  bool dashed = false;
  Rgba color{58, 58, 60, 255};
  float width = 1.5f;
  float aperture = 12.0f;
};
struct HairpinRowResult {
  std::optional<shared::hairpin_guide::HairpinKind> kind_picked;
  bool changed = false;
};
// Edits dashed, colour, width and aperture in place; `shown_kind` is the given hairpin's kind,
// else the armed one.
HairpinRowResult show_hairpin_row(ui::toolbar::Row& row, HairpinArmed& armed,
                                  shared::hairpin_guide::HairpinKind shown_kind);

struct HairpinTarget {
  std::optional<shared::hairpin_guide::HairpinGuideData> selected;      // read back from the document
  std::optional<shared::hairpin_guide::HairpinGuideData> last_placed;  // the hairpin placed last
};
// Applies the row's result; forgets the last placed hairpin on a kind pick. Returns whether the
// document changed.
bool apply_hairpin_result(HairpinArmed& armed, const HairpinRowResult& r, HairpinTarget& target,
                          std::optional<tools::SelectedItem>& last_placed, history::HistoryManager& history,
                          const MarkGuard& guard,
                          const std::function<void(const shared::hairpin_guide::HairpinGuideData&)>& write);

}  // namespace client::ui::toolbar
