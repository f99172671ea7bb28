#pragma once
// One cycle of a looping click track, with exact fractional click positions, and the click sounds.
// Everything here is pure: no state, no I/O, no failure.
#include <cstdint>
#include <vector>

#include "shared/src/metric_ruler/metric_ruler.hpp"

namespace shared::ruler_audio {

// Each value is also the index of its sound in a player's table of sounds.
enum class ClickPitch : std::uint8_t { HighTone = 0, LowTone = 1, BothTone = 2, WoodTone = 3, WoodAccent = 4 };
inline constexpr int kClickPitchCount = 5;

struct AudioClickEvent {
  std::uint32_t time_ms = 0;       // informative only; never used to schedule
  std::uint32_t position_num = 0;  // the click lies at num / den of the cycle, not reduced
  std::uint32_t position_den = 1;
  ClickPitch pitch = ClickPitch::WoodTone;
  bool operator==(const AudioClickEvent&) const = default;
};

struct AudioTimeline {
  std::vector<AudioClickEvent> events;  // ascending position
  std::uint32_t cycle_ms = 0;
  std::uint32_t beats = 1;  // beats of the tempo the cycle spans; the player's cycle length comes from it
  bool operator==(const AudioTimeline&) const = default;
};

enum class RailMix : std::uint8_t { BothRails = 0, TopOnly = 1, BottomOnly = 2 };

// Which rails a tick point belongs to.
enum class RailKind : std::uint8_t { Top, Bottom, Both };

// A point of a rail grid at num / den of the measure; no kind marks a point that does not click.
struct RailTick {
  std::uint32_t num = 0;
  std::uint32_t den = 1;
  bool has_kind = true;
  RailKind kind = RailKind::Both;
};

std::uint16_t clamp_bpm(std::uint16_t bpm);                        // 40..240
std::uint16_t step_bpm(std::uint16_t bpm, std::int8_t direction);  // 5 bpm faster (>= 0) or slower

// 40 ms of one mono click at the given rate.
std::vector<float> generate_click_pcm(ClickPitch pitch, std::uint32_t sample_rate);

// The merged grid of a top:bottom polyrhythm: i/top and j/bottom, shared points marked Both, the
// closing point 1/1 included.
std::vector<RailTick> polyrhythm_ticks(std::uint32_t top, std::uint32_t bottom);

// Clicks of the given tick points over a cycle of `beats` beats.
std::vector<AudioClickEvent> rail_events(const std::vector<RailTick>& ticks, std::uint32_t beats, std::uint16_t bpm);

AudioTimeline calculate_audio_timeline(const metric_ruler::MetricRulerConfig& config, std::uint16_t bpm);
// A ruler with a custom rhythm: its two rails' note onsets in rhythm ticks of the bar (a quarter
// is 3360); rests make no clicks; a missing bottom rail is the beat.
AudioTimeline calculate_custom_audio_timeline(const metric_ruler::MetricRulerConfig& config,
                                              const metric_ruler::CustomRhythm& rhythm, std::uint16_t bpm);
AudioTimeline apply_rail_mix(const AudioTimeline& timeline, RailMix mix);

// Samples from the start of cycle 0 to the event in cycle `cycle`, exact in 128-bit arithmetic.
std::uint64_t sample_offset(std::uint64_t cycle, const AudioClickEvent& event, const AudioTimeline& timeline,
                            std::uint16_t bpm, std::uint32_t sample_rate);

std::uint32_t cycle_ms_of(std::uint32_t beats, std::uint16_t bpm);

}  // namespace shared::ruler_audio
