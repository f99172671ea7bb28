#pragma once
// The score side of following a player: the notes of the score as a time line of anchor events
// (the pitches that start together in one written bar, at a time in quarter notes), laid out in
// the played order (repeats, endings and jumps played out) and cut into the segments a follower
// needs. Pure functions of the page readings; every call recomputes the bars and their order.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/play_order/play_order.hpp"

namespace score_reader::acoustic_anchor {

using notation::PageNotation;
using play_order::BarRef;
using play_order::SystemBar;

struct AnchorNote {
  bool treble = false;  // the note's bar has the plain G clef (a follower may hear it an octave down)
  std::uint8_t midi = 0;
  friend bool operator==(const AnchorNote&, const AnchorNote&) = default;
};

struct AnchorEvent {
  std::vector<AnchorNote> notes;  // distinct pitches, ascending
  double time = 0;                // quarters from the segment's start
  double duration = 0;            // quarters to the next event, or to the segment's end
  std::uint64_t page = 0;
  std::uint64_t system = 0;
  std::uint64_t bar = 0;
  bool last_system = false;  // among the segment's closing events in its last system
  friend bool operator==(const AnchorEvent&, const AnchorEvent&) = default;
};

// What follows a segment in the played order.
enum class Next : std::uint8_t { Leaves = 0, Stays = 1, Ends = 2 };

struct AnchorSegment {
  Next next = Next::Ends;
  std::uint64_t next_page = 0;  // the page of the following bar, unless the order ends
  std::vector<AnchorEvent> events;
  double length = 0;  // quarters
  friend bool operator==(const AnchorSegment&, const AnchorSegment&) = default;
};

struct PageTurnAnchors {
  std::vector<AnchorSegment> segments;
  std::uint64_t page = 0;
  friend bool operator==(const PageTurnAnchors&, const PageTurnAnchors&) = default;
};

using BarTimes = std::vector<std::pair<double, BarRef>>;

// Appends the anchor events of bar `bar` (on page `measures`) starting at `start` quarters.
void bar_events(const std::vector<notation::Measure>& measures, const SystemBar& bar, std::vector<AnchorEvent>& events,
                double start);

// Everything from written bar `written` to the end of the played order, as one segment, with the
// start of every bar of the run; none when the played order never reaches that bar.
std::optional<std::pair<AnchorSegment, BarTimes>> play_run_from(const std::vector<PageNotation>& pages,
                                                                std::uint64_t written);

// The runs of the played order whose bars pass `belongs`, one segment each. `page_list` says
// whether the bar after a segment stays on the pages concerned.
std::vector<AnchorSegment> anchor_segments(const std::vector<PageNotation>& pages, const std::vector<SystemBar>& bars,
                                           const std::function<bool(const SystemBar&)>& belongs,
                                           const std::vector<std::uint64_t>& page_list);

// The passages of the played order on the pages now on the stand.
PageTurnAnchors stand_anchor_sequence(const std::vector<PageNotation>& pages, const std::vector<std::uint64_t>& stand);

// The passages of the played order on the last two systems of page `turn`.
PageTurnAnchors page_turn_anchor_sequence(const std::vector<PageNotation>& pages, std::uint64_t turn);

}  // namespace score_reader::acoustic_anchor
