/*
 * Holds the settings for turning pages by listening and brings out-of-range values back into
 * range. sanitized() returns a corrected copy and leaves the original alone, so callers must use
 * what it returns.
 */
#pragma once
// Settings of the score follower that turns pages by listening.
#include <cmath>
#include <cstdint>

#include "base/src/fields.hpp"

namespace shared::audio_tracker {

struct PitchRange {
  std::uint8_t low_midi = 40;
  std::uint8_t high_midi = 88;
  TESSALINE_RECORD(PitchRange, low_midi, high_midi)
  bool operator==(const PitchRange&) const = default;
};

struct AcousticPageTurnConfig {
  bool enabled = false;
  float anticipation_beats = 1.0f;
  float min_confidence = 0.82f;
  PitchRange instrument_pitch_range;
  TESSALINE_RECORD(AcousticPageTurnConfig, enabled, anticipation_beats, min_confidence, instrument_pitch_range)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const AcousticPageTurnConfig&) const = default;

  // Finiteness is tested first because fmax and fmin ignore a NaN and would turn it into a limit
  // (0 beats) instead of the default (1 beat).
  AcousticPageTurnConfig sanitized() const {
    AcousticPageTurnConfig out = *this;
    out.anticipation_beats =
        std::isfinite(anticipation_beats) ? std::fmin(std::fmax(anticipation_beats, 0.0f), 4.0f) : 1.0f;
    out.min_confidence = std::isfinite(min_confidence) ? std::fmin(std::fmax(min_confidence, 0.5f), 0.99f) : 0.82f;
    // Equal ends count as invalid too, and both are replaced: 60..60 becomes 40..88.
    if (out.instrument_pitch_range.low_midi >= out.instrument_pitch_range.high_midi)
      out.instrument_pitch_range = PitchRange{};
    return out;
  }
};

}  // namespace shared::audio_tracker
