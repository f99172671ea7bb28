/*
 * Turns tracker positions into the bar being played, one score segment at a time, and bar numbers
 * into boxes on the page. `observe` feeds each strike to the tracker, checks its position against
 * the last trusted `anchor`, then may move on to the next segment; after the last one it ignores
 * strikes.
 */
#include "shared/src/audio_tracker/follow.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "score_reader/src/play_order/play_order.hpp"

namespace shared::audio_tracker::follow {

namespace {
constexpr float kFollowConfidence = 0.5f;
}

BarFollower::BarFollower(anchors::TrackerScore s) : score(std::move(s)) {
  if (!score.segments.empty())
    tracker.emplace(score.segments[0], 0.0, -std::numeric_limits<double>::infinity(), kFollowConfidence);
}

void BarFollower::observe(const onset::Observation& o) {
  if (!tracker) return;
  const double t = o.time;
  tracker->observe(o);
  const auto p = tracker->position();
  // A lambda, so that its early returns skip the bar update but not the segment decision below.
  [&] {
    if (!p || p->confidence < kFollowConfidence) {
      last_bar.reset();
      return;
    }
    const anchors::ScoreEvent& e = tracker->events[p->event];
    const double s = p->tempo_known ? p->seconds_per_beat : anchor ? anchor->seconds_per_beat : 0.6;
    // A short streak may not jump. From an anchor at beat 10, 2 s ago at 0.5 s per beat, beats
    // below 8 or above 18 are refused. The anchor stays, so the next strike is judged from the
    // same place.
    if (anchor && p->streak <= 5) {
      const bool back = e.beat < anchor->beat - 2;
      const bool ahead = e.beat > anchor->beat + (t - anchor->time) / s + 4;
      if (back || ahead) {
        last_bar.reset();
        return;
      }
    }
    anchor = Anchor{t, e.beat, s};
    last_bar = FollowedBar{BarSource::Tracked, std::nullopt, e.bar, t};
  }();
  if (tracker->exit != anchors::SegmentExit::LeavesPages &&
      tracker->decide(t).kind == alignment::PassKind::Advance) {
    ++segment;
    anchor.reset();
    if (segment < score.segments.size()) tracker.emplace(score.segments[segment], 0.0, t, kFollowConfidence);
    else tracker.reset();
  }
}

}  // namespace shared::audio_tracker::follow

namespace shared::audio_tracker::highlight {

std::optional<PageBox> system_box(const std::vector<score_reader::notation::PageNotation>& pages, std::uint64_t bar) {
  const auto bars = score_reader::play_order::written_bars(pages);
  if (bar == 0 || bar > bars.size()) return std::nullopt;
  const auto& b = bars[bar - 1];
  if (b.page >= pages.size()) return std::nullopt;
  std::optional<PageBox> box;
  for (const auto& staff : pages[b.page].staves) {
    if (staff.system != b.system) continue;
    // Starts from a real staff, as the zero defaults would pull `left` and `top` to 0.
    if (!box) box = PageBox{b.page, staff.x0, staff.top, staff.x1, staff.bottom};
    box->left = std::min(box->left, staff.x0);
    box->top = std::min(box->top, staff.top);
    box->right = std::max(box->right, staff.x1);
    box->bottom = std::max(box->bottom, staff.bottom);
  }
  return box;
}

std::optional<PageBox> bar_box(const std::vector<score_reader::notation::PageNotation>& pages, std::uint64_t bar) {
  const auto system = system_box(pages, bar);
  if (!system) return std::nullopt;
  // The index is in range because `system_box` has already rejected 0 and numbers past the end.
  const auto b = score_reader::play_order::written_bars(pages)[bar - 1];
  if (!(b.x0 < b.x1)) return std::nullopt;
  return PageBox{system->page, b.x0, system->top, b.x1, system->bottom};
}

}  // namespace shared::audio_tracker::highlight
