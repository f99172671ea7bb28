#pragma once
// The pure rules the preferences window's pages draw from (preferences_rules.cpp).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/src/gesture/gesture_config.hpp"
#include "shared/src/metronome/metronome_config.hpp"

namespace client::preferences {

// The tabs in their order (also the order of the one-byte values).
enum class PreferencesPage : std::uint8_t { General, Display, AutoPageTurn, Tools, Pedal, Metronome, Account };
inline constexpr std::size_t kPageCount = 7;
std::string_view tab_label(PreferencesPage page);

// The General page's keyboard help, in order: keys, then what they do. The keys of Preferences and
// of the hands-free pause are handed in as the keyboard's rows name them; the board's own page keys
// follow.
struct KeyRow {
  std::string keys;
  std::string_view does;
};
std::array<KeyRow, 6> keyboard_rows(std::string preferences_keys, std::string pause_keys);

// The label after a meter: "37% · fires at 50%" (neither number is clamped).
std::string meter_text(float level, float mark);

// The custom scroll slider: whole percentages 5..100 in steps of 5 for a stored share (30 for a
// share that is not a number), and the share a slider position stores.
int scroll_slider_percent(float share);
float scroll_share_from_slider(int percent);

// The marks a gesture's meter shows at a sensitivity: the eyes-closed one and the lips' one.
float eyes_closed_mark(shared::gesture::GestureSensitivity s);
float lip_mark(shared::gesture::GestureSensitivity s);
std::string_view action_label(shared::gesture::NavAction a);
std::string_view sensitivity_label(shared::gesture::GestureSensitivity s);

// Raises each peak to its reading; a reading that is not a number leaves the peak as it was.
void raise_peak(float& peak, float reading);

// The head tempo meter's first line: "Raised 14° · faster · a step at 12°".
std::string head_reading_text(float tilt_deg, shared::metronome::HeadSensitivity s, bool invert);
// Its second line: "Highest 9° up, 3° down".
std::string head_highest_text(float up_deg, float down_deg);

// The printed fingerings' three switches of a stored filter (all off from 8 on), and back.
std::array<bool, 3> fingering_flags(std::uint8_t stored);
std::uint8_t fingering_value(const std::array<bool, 3>& flags);

}  // namespace client::preferences
