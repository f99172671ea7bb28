#pragma once
// Following the player through the music on the stand to show the bar being played, and the
// page geometry of the highlight: the box of a system and of a bar by written bar number, and
// the brightness curve of the following band.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "shared/src/audio_tracker/alignment.hpp"
#include "shared/src/audio_tracker/highlight.hpp"

namespace shared::audio_tracker::follow {

enum class BarSource : std::uint8_t { Tracked = 0, Cued = 1 };

struct FollowedBar {
  BarSource source = BarSource::Tracked;
  std::optional<float> progress;  // the cued follower's way through the bar
  std::uint64_t bar = 0;
  double time = 0;
  bool operator==(const FollowedBar&) const = default;
};

class BarFollower {
 public:
  explicit BarFollower(anchors::TrackerScore score);
  void observe(const onset::Observation& o);

  struct Anchor {
    double time, beat, seconds_per_beat;
  };
  std::optional<Anchor> anchor;
  std::optional<alignment::AcousticTracker> tracker;
  anchors::TrackerScore score;
  std::optional<FollowedBar> last_bar;
  std::uint64_t segment = 0;
};

}  // namespace shared::audio_tracker::follow

// Where the highlight stands on the page.
namespace shared::audio_tracker::highlight {

struct PageBox {
  std::uint64_t page = 0;
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PageBox&) const = default;
};
std::optional<PageBox> system_box(const std::vector<score_reader::notation::PageNotation>& pages, std::uint64_t bar);
std::optional<PageBox> bar_box(const std::vector<score_reader::notation::PageNotation>& pages, std::uint64_t bar);

}  // namespace shared::audio_tracker::highlight
