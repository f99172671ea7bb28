#pragma once
// One listening session of the page turner: the front end and up to three followers (the
// page-turn pass over the end of the page on the stand, bar following over the stand, and a cued
// start), fed chunk by chunk from the microphone in steps of 10 ms, answering page turns and
// changes of the followed position.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "shared/src/audio_tracker/acoustic_config.hpp"
#include "shared/src/audio_tracker/alignment.hpp"
#include "shared/src/audio_tracker/cued.hpp"
#include "shared/src/audio_tracker/follow.hpp"
#include "shared/src/audio_tracker/onset.hpp"

namespace shared::audio_tracker {

struct Turn {
  std::uint64_t next_page = 0;
  double time = 0;
  bool operator==(const Turn&) const = default;
};
struct Position {
  std::uint64_t page = 0;
  std::uint64_t bar = 0;
  float confidence = 0;
  bool in_last_system = false;
  bool operator==(const Position&) const = default;
};
using TrackerEvent = std::variant<Turn, Position>;

class AcousticSession {
 public:
  AcousticSession(std::uint32_t sample_rate, const AcousticPageTurnConfig& config);
  // The events of these samples, in order, in a list kept from call to call.
  const std::vector<TrackerEvent>& process(std::span<const float> samples);
  void set_page(anchors::TrackerScore score);
  void start_pass();
  void set_follow(std::optional<anchors::TrackerScore> score);
  bool cue(anchors::CuedScore score, double delay, double seconds_per_beat);
  void uncue();
  std::optional<follow::FollowedBar> followed_bar() const;
  std::vector<cued::LitPiece> lit(double behind, double ahead) const;
  bool is_cued() const;
  bool is_following_cue() const;
  double now() const { return frontend.now(); }

  onset::Frontend frontend;
  std::optional<follow::BarFollower> follower;
  std::optional<cued::CuedFollower> cued;
  std::optional<alignment::AcousticTracker> tracker;
  anchors::TrackerScore score;
  std::optional<Position> last_position;
  std::map<std::uint64_t, std::uint64_t> turns_by_page;
  std::uint64_t pass = 0;
  std::uint64_t chunk = 1;
  AcousticPageTurnConfig config;

 private:
  bool cued_live() const;
  std::vector<TrackerEvent> events_;
};

}  // namespace shared::audio_tracker
