/*
 * Callers pass in the settings, phase and elapsed counts, and get back plain values they can
 * compare with ==. The head types link the two namespaces: a sensitivity becomes HeadParams, which
 * head_meter then sets against a measured angle.
 */
#pragma once
// The metronome's pure rules: its click cycle with pulse-training gaps, tempo ramps, head-nod steps
// and the beat glow.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "shared/src/metronome/metronome_config.hpp"
#include "shared/src/ruler_audio/ruler_audio.hpp"

namespace shared::metronome {

enum class HeadGesture : std::uint8_t { HeadUp = 0, HeadDown = 1 };

// Angles are in degrees, times in milliseconds; a higher sensitivity gives smaller values
// throughout.
struct HeadParams {
  float tilt_deg;
  float rest_deg;
  std::uint32_t hold_ms;
  std::uint32_t repeat_ms;
  bool operator==(const HeadParams&) const = default;
};
HeadParams head_params(HeadSensitivity s);

// A downbeat lights all four edges; other beats light left or right in turn, at lower strength.
struct MetronomeGlow {
  float strength = 0;  // 0..0.75
  bool left = false, right = false, top = false, bottom = false;
  bool operator==(const MetronomeGlow&) const = default;
};

using Rgb = std::array<std::uint8_t, 3>;

std::uint16_t clamp_step(std::uint16_t step);  // 1..20
std::uint16_t head_step(std::uint16_t bpm, std::uint16_t step, bool slower);
std::uint32_t bars_passed(std::uint32_t bars, double from_phase, double to_phase);
// ramp.every decides which of bars and elapsed_ms is read; the other is ignored.
std::uint16_t ramp_bpm_at(std::uint16_t base_bpm, std::uint16_t step, const TempoRamp& ramp, std::uint32_t bars,
                          std::uint64_t elapsed_ms);
Rgb glow_color_for(const MetronomeConfig& config, std::string_view theme_key);
std::uint32_t bar_in_cycle_at(const MetronomeConfig& config, double phase);
ruler_audio::AudioTimeline metronome_timeline(const MetronomeConfig& config);
// Empty when no glow is due, either between flashes or in a muted silence.
std::optional<MetronomeGlow> pulse_glow_at_phase(const MetronomeConfig& config, double phase);

}  // namespace shared::metronome

namespace shared::head_tempo {

struct HeadMeter {
  float angle, tilt, rest;  // each in -1..1, 30 degrees full scale
  std::uint8_t zone;        // 0 tilted up, 1 tilted down, 2 between
  bool operator==(const HeadMeter&) const = default;
};
HeadMeter head_meter(const metronome::HeadParams& params, float angle_deg);

}  // namespace shared::head_tempo
