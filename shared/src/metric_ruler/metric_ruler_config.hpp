/*
 * Holds the stored settings that select a ruler's ticks, labels and decorations; the layout
 * functions work on the copy returned by sanitized().
 */
#pragma once
// The metric ruler's beats, subdivision and decorations.
#include <cstdint>
#include <optional>
#include <string>

#include "base/src/fields.hpp"

namespace shared::metric_ruler {

enum class RulerSubdivision {
  Quarter,
  Eighth,
  Sixteenth,
  ThirtySecond,
  Triplet,
  Sextuplet,
  Quintuplet,
  Septuplet,
  // Gives three pulses to the beat, and in a custom rhythm makes the beat 5040 ticks long instead
  // of 3360.
  Compound
};
TESSALINE_ENUM(RulerSubdivision, Quarter, Eighth, Sixteenth, ThirtySecond, Triplet, Sextuplet, Quintuplet, Septuplet,
               Compound)

struct PolyrhythmRatio {
  std::uint8_t top = 0;
  std::uint8_t bottom = 0;
  TESSALINE_RECORD(PolyrhythmRatio, top, bottom)
  bool operator==(const PolyrhythmRatio&) const = default;
};

struct MetricRulerConfig {
  std::uint8_t num_beats = 4;
  RulerSubdivision subdivision = RulerSubdivision::Eighth;
  // When present, the plain ruler shows two rails and ignores the subdivision.
  std::optional<PolyrhythmRatio> polyrhythm;
  bool show_labels = false;
  bool hemiola = false;
  // Text drawn above the ruler; sanitized() clears it unless it is a known badge.
  std::optional<std::string> modulation_badge;
  TESSALINE_RECORD(MetricRulerConfig, num_beats, subdivision, polyrhythm, show_labels, hemiola, modulation_badge)
  bool operator==(const MetricRulerConfig&) const = default;

  // Every field brought into its legal range.
  MetricRulerConfig sanitized() const;
};

}  // namespace shared::metric_ruler
