#pragma once
// The option rows of the basic tools: pen, highlighter, barre, ligado, voice highlighter, text,
// voice note, the three fingering stamps, notation stamps, chord diagram and metric ruler.
// Each row is handed the armed values of its tool, draws its controls and returns a report (the
// values as the user left them, and what changed or was clicked); the matching `apply_*` then
// writes the settings keys, saves at once and restyles the mark being worked on.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/history/history.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/tools/selected_item.hpp"
#include "client/src/tools/tool_type.hpp"
#include "shared/src/metric_ruler/metric_ruler_config.hpp"

struct ImGuiContext;

namespace client::ui::toolbar {

using history::Rgba;
using ui::toolbar::Rgba8;
using ui::toolbar::Row;

Rgba8 to_bytes(const Rgba& c);
Rgba to_rgba(Rgba8 c);

// The palette of every basic row, in order, before the any-colour picker.
const std::vector<ui::toolbar::InkEntry>& pen_palette();
// The five pen colours as swatches, 4 points apart; the picked one, when clicked.
std::optional<Rgba> pen_swatches(Row& row, const Rgba& shown);
// A palette's colours as swatches 4 points apart, then the any-colour button under `picker_id`;
// true when either set `colour`.
bool palette_and_picker(Row& row, const std::vector<ui::toolbar::InkEntry>& palette, std::string_view picker_id,
                        Rgba& colour);

// The highlighter's and voice highlighter's opacity never drops below 26 of 255.
inline constexpr uint8_t kMinOpacity = 26;
uint8_t alpha_from_opacity(float value);

// The "Hint" text of the rows.
inline constexpr std::string_view kTextHint = "ℹ Click anywhere on canvas to insert text";
inline constexpr std::string_view kAudioHint = "ℹ Click on the canvas to start recording a voice note";
std::string_view stamp_hint(tools::ToolType tool);

// ---------------------------------------------------------------------------------------------
// Ink and line row.

struct InkValues {
  Rgba color{};
  float thickness = 2;
  bool straight_line = false;    // Pen, Highlighter
  std::string fraction, prefix;  // Barre
  float letter_size = 14;        // Ligado
  std::string articulation;      // Ligado
  uint8_t voice = 1;             // VoiceHighlighter
  float size = 9;                // VoiceHighlighter
  bool filter_on = false;        // VoiceHighlighter's filter, not saved
  uint8_t filter_voice = 1;
  bool operator==(const InkValues&) const = default;
};
struct InkReport {
  InkValues values;
  bool color_changed = false, thickness_changed = false, straight_clicked = false;
  bool barre_pair_picked = false;  // raises the row's own result
  bool letter_changed = false, articulation_picked = false;
  std::optional<uint8_t> voice_picked;
  bool size_changed = false, opacity_changed = false;
  bool filter_changed = false;
};
InkReport show_ink_row(Row& row, tools::ToolType tool, InkValues values);

// The highlighter's colour pick and opacity, as the row applies them to its values.
Rgba highlighter_pick(Rgba picked);
Rgba with_opacity(Rgba color, float opacity);

// What the rows call outside themselves.
struct RowHooks {
  // Restyles the last placed mark; false when it is gone or of another kind.
  std::function<bool(const tools::SelectedItem&, Rgba color, float size)> restyle_placed;
  std::function<bool()> apply_metric_ruler_arming;
  std::function<void()> toggle_metric_ruler_playback;
  // Hands a running click track the changed armed values.
  std::function<void()> sync_metric_ruler_playback;
};

// Carries out the ink row's report: the values become the armed ones; barre and ligado changes
// and voice-style updates are written and saved. Returns the row's own result (a barre pair
// was picked).
bool apply_ink_report(tools::ToolType tool, InkValues& armed, const InkReport& r, history::HistoryManager& history);

// ---------------------------------------------------------------------------------------------
// Text and voice note rows.

struct TextValues {
  Rgba color{};
  float size = 16;
  bool operator==(const TextValues&) const = default;
};
struct TextReport {
  TextValues values;
  bool changed = false;
};
TextReport show_text_row(Row& row, TextValues values);
void show_audio_row(Row& row);

// ---------------------------------------------------------------------------------------------
// Fingering stamp rows and the shared stamp style.

struct StampValues {
  Rgba color{};
  float size = 20;
  bool operator==(const StampValues&) const = default;
};
struct StampReport {
  StampValues values;
  bool changed = false;
};
StampReport show_stamp_row(Row& row, tools::ToolType tool, StampValues values);

// A change of a stamp style from the row of `family`: the left-hand and the string stamp rows
// write their own colour and size keys; the right-hand stamp row and every other stamp row (the
// notation, violin and piano stamps share the right-hand pair) write all six. The values are
// saved, then the last placed mark is restyled; returns whether that restyle changed the
// document. The save is handed to the settings' writer thread (a slider drag changes the style
// every frame).
bool apply_stamp_change(StampValues& armed, const StampValues& picked, history::HistoryManager& history,
                        tools::ToolType family, const std::optional<tools::SelectedItem>& last_placed,
                        const RowHooks& hooks);

// ---------------------------------------------------------------------------------------------
// Notation stamp row.

inline constexpr uint8_t kNoSymbol = 255;
struct NotationReport {
  std::optional<uint8_t> recent_picked;
  StampReport stamp;
};
// The recent symbols are the notation toolbar's recents row, recorded in the toolkit's memory of `gui`.
NotationReport show_notation_row(Row& row, ImGuiContext* gui, const std::vector<uint8_t>& recents,
                                 uint8_t armed, StampValues stamp, std::string_view hint);

// ---------------------------------------------------------------------------------------------
// Chord diagram row.

struct FretboardValues {
  Rgba color{};
  float size = 48;
  uint8_t frets = 4;
  uint8_t starting_fret = 1;
  std::vector<std::string> tuning;
  bool operator==(const FretboardValues&) const = default;
};
struct FretboardReport {
  FretboardValues values;
  bool changed = false;  // colour, size, frets or tuning (not the starting fret)
};
FretboardReport show_fretboard_row(Row& row, FretboardValues values);

// ---------------------------------------------------------------------------------------------
// Metric ruler row.

struct RulerValues {
  shared::metric_ruler::MetricRulerConfig config;
  bool custom_rhythm = false;
  Rgba color{};
  float size = 12;
  uint16_t bpm = 80;
  uint8_t rail_mix = 0;
};
struct RulerReport {
  RulerValues values;
  bool arming_changed = false, audio_changed = false, play_clicked = false;
};
RulerReport show_ruler_row(Row& row, RulerValues values, bool player_exists);
// Returns the row's flag (the arming changed a ruler in the document).
bool apply_ruler_report(RulerValues& armed, const RulerReport& r, history::HistoryManager& history,
                        const RowHooks& hooks);

}  // namespace client::ui::toolbar
