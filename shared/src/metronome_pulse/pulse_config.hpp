/*
 * Describes pulse training as two independent choices, a gap pattern that silences whole bars and
 * an anchor mode that thins the beats within the bars that sound. The types only hold values;
 * ranges are enforced by clamp_pulse.
 */
#pragma once
// Pulse training: which bars fall silent and which beats keep their click.
#include <cstdint>
#include <variant>

#include "base/src/fields.hpp"

namespace shared::metronome_pulse {

namespace gap {
struct None {
  TESSALINE_RECORD(None)
  bool operator==(const None&) const = default;
};
// Each period starts with on_bars sounding bars, followed by silent_bars silent ones. Clamping
// gives 1..8 and 0..8, so at least one bar sounds.
struct Periodic {
  std::uint8_t on_bars = 0;
  std::uint8_t silent_bars = 0;
  TESSALINE_RECORD(Periodic, on_bars, silent_bars)
  bool operator==(const Periodic&) const = default;
};
// The percentage sets how many of bars 1 to 15 in each group of 16 fall silent; clamping caps it
// at 90.
struct RandomDrop {
  std::uint8_t probability_percent = 0;
  TESSALINE_RECORD(RandomDrop, probability_percent)
  bool operator==(const RandomDrop&) const = default;
};
}  // namespace gap

// Variant index is the stored index: None 0, Periodic 1, RandomDrop 2.
using GapPattern = std::variant<gap::None, gap::Periodic, gap::RandomDrop>;

namespace anchor {
struct AllBeats {
  TESSALINE_RECORD(AllBeats)
  bool operator==(const AllBeats&) const = default;
};
struct DownbeatOnly {
  TESSALINE_RECORD(DownbeatOnly)
  bool operator==(const DownbeatOnly&) const = default;
};
// Keeps beat 0 of bars 0, n, 2n and so on; clamped to 1..8.
struct DownbeatEveryNBars {
  std::uint8_t n = 1;
  TESSALINE_NEWTYPE(DownbeatEveryNBars, n)
  bool operator==(const DownbeatEveryNBars&) const = default;
};
struct BackbeatsOnly {
  TESSALINE_RECORD(BackbeatsOnly)
  bool operator==(const BackbeatsOnly&) const = default;
};
// The beat filter lets every beat through; the timeline moves the clicks half a beat later.
struct OffbeatsOnly {
  TESSALINE_RECORD(OffbeatsOnly)
  bool operator==(const OffbeatsOnly&) const = default;
};
}  // namespace anchor

using SparseAnchorMode = std::variant<anchor::AllBeats, anchor::DownbeatOnly, anchor::DownbeatEveryNBars,
                                      anchor::BackbeatsOnly, anchor::OffbeatsOnly>;

struct PulseStrengtheningConfig {
  GapPattern gap_pattern = gap::None{};
  SparseAnchorMode sparse_anchor = anchor::AllBeats{};
  bool mute_glow_in_silence = false;
  TESSALINE_RECORD(PulseStrengtheningConfig, gap_pattern, sparse_anchor, mute_glow_in_silence)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const PulseStrengtheningConfig&) const = default;
};

}  // namespace shared::metronome_pulse
