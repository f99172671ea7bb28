#pragma once
// The metronome's stored settings.
#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "base/src/fields.hpp"
#include "base/src/json.hpp"
#include "shared/src/metronome_pulse/pulse_config.hpp"

namespace shared::metronome {

enum class MetronomeSound { Woodblock, HighLow };
TESSALINE_ENUM(MetronomeSound, Woodblock, HighLow)

enum class HeadSensitivity { Low, Medium, High };
TESSALINE_ENUM(HeadSensitivity, Low, Medium, High)

enum class RampDirection { Up, Down };
TESSALINE_ENUM(RampDirection, Up, Down)

namespace ramp_every {
struct Bars {
  std::uint16_t n = 4;
  TESSALINE_NEWTYPE(Bars, n)
  bool operator==(const Bars&) const = default;
};
struct Seconds {
  std::uint16_t n = 0;
  TESSALINE_NEWTYPE(Seconds, n)
  bool operator==(const Seconds&) const = default;
};
}  // namespace ramp_every

using RampEvery = std::variant<ramp_every::Bars, ramp_every::Seconds>;

struct TempoRamp {
  bool enabled = false;
  RampDirection direction = RampDirection::Up;
  RampEvery every = ramp_every::Bars{4};
  std::uint16_t stop_bpm = 120;
  TESSALINE_RECORD(TempoRamp, enabled, direction, every, stop_bpm)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const TempoRamp&) const = default;
};

struct MetronomeConfig {
  std::uint16_t bpm = 80;
  std::uint8_t beats = 4;
  MetronomeSound sound = MetronomeSound::Woodblock;
  bool accent = true;
  std::uint16_t step = 5;
  TempoRamp ramp;
  bool head_tempo = false;
  HeadSensitivity head_sensitivity = HeadSensitivity::Medium;
  bool head_invert = false;
  std::optional<std::array<std::uint8_t, 3>> glow_color;
  metronome_pulse::PulseStrengtheningConfig pulse;
  TESSALINE_RECORD(MetronomeConfig, bpm, beats, sound, accent, step, ramp, head_tempo, head_sensitivity, head_invert,
                   glow_color, pulse)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted(), base::hooked("pulse"))
  // "pulse" is read key by key: a key whose value cannot be read takes its default, and a value
  // that is not an object takes all three (metronome_json.cpp).
  static bool tessaline_json_field(base::json::Cursor& c, MetronomeConfig& out, std::string_view key);
  bool operator==(const MetronomeConfig&) const = default;

  // Every field brought into its legal range; readers of the settings work on this copy.
  MetronomeConfig sanitized() const;
};

}  // namespace shared::metronome
