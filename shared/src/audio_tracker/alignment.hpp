#pragma once
// How one heard strike fits the notes of one expected onset, and the tracker that follows the
// player through one segment of expected onsets by a small dynamic-programming alignment,
// reports where the player is and at what tempo, and decides when the segment is done.
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "shared/src/audio_tracker/anchors.hpp"
#include "shared/src/audio_tracker/onset.hpp"

namespace shared::audio_tracker::alignment {

using anchors::ScoreEvent;
using anchors::ScoreSegment;
using anchors::SegmentExit;
using onset::Observation;

// 0.0 exact, 0.35 near (an octave off, or the pitch classes agree), 1.0 no match.
float match_cost(const Observation& o, const std::vector<std::uint8_t>& expected);

struct Match {
  double time = 0, beat = 0;
  bool in_last_system = false;
};

struct Path {
  std::vector<std::pair<double, double>> pairs;  // (time, beat) of the latest exact matches, at most 8
  float cost = 0;
  std::uint32_t streak = 0;
  std::uint32_t last_system_streak = 0;
  float confidence = 0;
  static Path step(const Path& old, const std::optional<Match>& input, float step_cost);
};

struct TrackerPosition {
  bool tempo_known = false;
  double seconds_per_beat = 0;
  std::uint64_t event = 0;
  float confidence = 0;
  std::uint32_t streak = 0;
  std::uint32_t last_system_streak = 0;
};

enum class PassKind : std::uint8_t { Wait = 0, Advance = 1, Turn = 2 };
struct PassDecision {
  PassKind kind = PassKind::Wait;
  std::uint64_t next_page = 0;
  bool operator==(const PassDecision&) const = default;
};

class AcousticTracker {
 public:
  AcousticTracker(const ScoreSegment& segment, double anticipation, double pass_start, float min_confidence);
  void observe(const Observation& o);
  std::optional<TrackerPosition> position() const;
  PassDecision decide(double now);

  SegmentExit exit;
  std::uint64_t next_page;
  std::vector<ScoreEvent> events;
  double total_beats, lead_beats;
  std::vector<std::optional<Path>> columns;
  Path start;
  double anticipation, pass_start;
  float min_confidence;
  bool finished = false;

 private:
  std::vector<std::optional<Path>> next_;  // the columns being built, kept between strikes
};

}  // namespace shared::audio_tracker::alignment
