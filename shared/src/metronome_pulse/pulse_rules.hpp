#pragma once
// Which bars of the pulse-training cycle sound and which beats keep their click.
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/src/metronome_pulse/pulse_config.hpp"

namespace shared::metronome_pulse {

// Every value brought into its legal range.
PulseStrengtheningConfig clamp_pulse(const PulseStrengtheningConfig& p);
// Training is in force unless there are no gaps and every beat clicks.
bool is_off(const PulseStrengtheningConfig& p);
// Bars after which both the silent bars and the anchors repeat; at least 1.
std::uint32_t cycle_bars(const PulseStrengtheningConfig& p);
bool bar_is_audible(std::uint64_t bar, const PulseStrengtheningConfig& p);
// Whether the anchor mode lets beat `beat_in_bar` of bar `bar` (of `beats` per bar) click.
bool anchor_keeps(const SparseAnchorMode& mode, std::uint64_t bar, std::uint32_t beat_in_bar, std::uint32_t beats);

}  // namespace shared::metronome_pulse

namespace shared::metronome_pulse {

// What the metronome bar tells the user about one bar.
enum class PulseStatus : std::uint8_t { Off, Clicking, Silent };
PulseStatus pulse_status(std::uint32_t bar, const PulseStrengtheningConfig& p);

// The compact JSON text of the setting, as the settings file and the room message carry it.
std::string pulse_to_json(const PulseStrengtheningConfig& p);
// A clamped setting; any text that cannot be read gives the default setting (training off).
PulseStrengtheningConfig pulse_from_json(std::string_view text);

}  // namespace shared::metronome_pulse
