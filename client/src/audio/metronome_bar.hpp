#pragma once
// The metronome's floating bar and its rail key. The editing rules are plain functions (tested
// on their own); render_metronome_bar draws the rows with the themed widgets and applies the
// edits through the metronome driver.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/audio/metronome_driver.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::audio {

theme::Color32 bar_caption_color(theme::AppTheme t);
theme::Color32 bar_value_color(theme::AppTheme t);

std::uint8_t stepped_beats(std::uint8_t beats, int direction);                          // 1..12
std::uint16_t stepped_step(std::uint16_t step, int direction);                          // 1..20
std::uint16_t stepped_every(std::uint16_t count, int direction);                        // 1..600
std::uint16_t stepped_stop_bpm(std::uint16_t stop, std::uint16_t step, int direction);  // 40..240

// The "Pulse" button: closes an open row and turns training off; with the row closed, turns
// training off if it is on, else opens the row.
struct PulseButtonResult {
  bool row_open;
  bool turn_training_off;
};
PulseButtonResult pulse_button_click(bool row_open, bool training_on);

struct GapChoice {
  const char* label;
  shared::metronome_pulse::GapPattern pattern;
};
struct AnchorChoice {
  const char* label;
  shared::metronome_pulse::SparseAnchorMode mode;
};
const std::vector<GapChoice>& gap_choices();
const std::vector<AnchorChoice>& anchor_choices();
// Whether an anchor choice is the current mode (its count too, for "1 in 2 bars").
bool anchor_selected(const shared::metronome_pulse::SparseAnchorMode& current,
                     const shared::metronome_pulse::SparseAnchorMode& choice);

// "ana's metronome · 96 BPM" for a participant while the host plays for the room; none otherwise.
std::optional<std::string> room_row_caption(const shared::metronome::RoomMetronomeTracker& room, bool is_host);
// The status after the pulse row: "Silent · keep the pulse", "Clicking" or nothing.
std::optional<std::string> pulse_status_label(shared::metronome_pulse::PulseStatus s);
std::string_view metronome_key_tooltip(bool has_player);

// Where a control of the bar was drawn: its label and centre (for the headless tests).
struct PlacedControl {
  std::string label;
  float x, y;
};

// Draws the bar while it is open (the caller has begun the island's window). `placed`, when
// given, receives every button drawn this frame.
void render_metronome_bar(MetronomeDriver& driver, MetronomeHost& host, theme::AppTheme theme,
                          std::vector<PlacedControl>* placed = nullptr);

// The bar's small caption text (placed where the caller stands) and its minus/value/plus
// stepper (3 points after the item before it), for rows drawn as the bar draws its own; the
// stepper returns the step taken this frame (-1, 0 or +1) and, when `keys` is given, the minus
// and plus keys' rectangles.
void bar_caption(std::string_view text, theme::AppTheme t);
int bar_stepper(std::string_view value, std::string_view help, theme::AppTheme t,
                std::array<theme::Rect, 2>* keys = nullptr);

}  // namespace client::audio
