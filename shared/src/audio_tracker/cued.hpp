#pragma once
// Following the player from a cued bar to the end of the piece, repeats played out, after a
// count-in: every heard strike is matched against the run's expected onsets, and a time base
// (at time `t0` the player was at beat `pos`) drives a smoothly moving displayed beat, the
// followed bar and the lit band around it. It copes with pauses, restarts a few bars back,
// playing an octave away, tempo drift, and wandering off for a while.
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "shared/src/audio_tracker/anchors.hpp"
#include "shared/src/audio_tracker/follow.hpp"
#include "shared/src/audio_tracker/onset.hpp"

namespace shared::audio_tracker::cued {

struct MatchRecord {
  double time = 0, beat = 0;
  float weight = 0;
};

struct Path {
  std::vector<std::pair<double, double>> pairs;  // at most 8
  double anchor_time = 0, anchor_beat = 0;
  float cost = 0;
  float confidence = 0;
  static Path step(const Path& old, const std::optional<MatchRecord>& m, float step_cost);
};

struct Sounding {};
struct SilentSince {
  double time = 0;
};
using Silence = std::variant<Sounding, SilentSince>;

struct LitPiece {
  std::uint64_t bar = 0;
  float start_frac = 0, end_frac = 0;
  float start_offset = 0, end_offset = 0;
  bool operator==(const LitPiece&) const = default;
};

class CuedFollower {
 public:
  // Armed at `cue_time` (the cued bar's first beat) with the count-in's seconds per beat, which
  // must be positive and finite.
  CuedFollower(anchors::CuedScore score, double cue_time, double seconds_per_beat);

  bool resume(double t);
  void observe(const onset::Observation& o);
  void tick(double now);
  std::optional<follow::FollowedBar> bar(double now) const;
  std::vector<LitPiece> lit(double now, double behind, double ahead) const;

  Silence silence = Sounding{};
  std::optional<std::pair<double, double>> last_gap;
  std::optional<std::pair<double, double>> display;  // (time of the last tick, displayed beat)
  struct Resume {
    bool active = false;
    double beat = 0;
    std::uint64_t index = 0, remaining = 0;
  } resume_point;
  double t0 = 0, pos = 0;
  std::optional<std::uint64_t> current;
  anchors::CuedScore score;
  std::vector<std::optional<Path>> columns;
  std::pair<std::size_t, std::size_t> window{0, 0};
  std::deque<std::pair<double, double>> tempo_history;
  std::deque<std::int16_t> octave_votes;
  Path start;
  double cue_time = 0, count_in_spb = 0, seconds_per_beat = 0, last_strike = 0;
  std::uint64_t unaccepted = 0;
  double last_activity = 0;
  std::uint64_t unmatched = 0;
  std::int16_t octave_shift = 0;
  bool went_back = false;

  void vote_octave(const onset::Observation& heard, std::size_t event);
  void fitted_seconds_per_beat(double t, double beat);
  // The frontier the position may run to before the next unplayed event, and the target beat.
  double cap() const;
  double target(double now) const;

 private:
  void shift_time_base(double by);
  std::vector<std::optional<Path>> next_;
};

// The observation with `k` semitones taken from every pitch (chord notes clamped into 0..127).
onset::Observation lowered(const onset::Observation& o, int k);

}  // namespace shared::audio_tracker::cued
