#pragma once
// Which bars of the pulse-training cycle sound and which beats keep their click.
#include <cstdint>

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
