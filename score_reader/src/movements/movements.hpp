#pragma once
// Where the movements and sections of a score begin, read from the cues every system carries
// (its heading, its indentation, a final bar line before it, the bar number printed at its start).
// Plain computations over the page readings: the score-wide lists are made afresh on each call.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/notation/pages_view.hpp"
#include "score_reader/src/play_order/play_order.hpp"
#include "score_reader/src/primitives.hpp"

namespace score_reader::movements {

using notation::PageNotation;
using notation::PagesView;
using notation::SystemCues;

enum class StartCue : std::uint8_t { Heading = 0, FinalBar = 1, NumbersRestart = 2, Indented = 3 };

struct MovementStart {
  std::vector<StartCue> cues;  // in the order the tests run
  std::optional<std::string> heading;
  std::uint64_t page = 0;
  std::uint64_t top_staff = 0;
  friend bool operator==(const MovementStart&, const MovementStart&) = default;
};

// The cues of every system of a page, in ascending system index: the heading above it, the bar
// number printed at its start, its top staff and left edge, and whether it ends with a final
// bar line. Needs the page's staves and form signs already read.
std::vector<SystemCues> page_systems(const primitives::PagePrimitives& prims, const PageNotation& reading);

// The letters of a heading only, each in lower case: two headings with the same key are the same
// words whatever their numbering, spacing or case.
std::string header_key(std::string_view heading);

// Every system of the score as (page, cues), pages in order; a heading met on two or more pages is
// a running header and is dropped.
std::vector<std::pair<std::uint64_t, SystemCues>> systems(PagesView pages);

// The left edge most systems share (page-normalised), in thousandths buckets; 0 with no systems.
float usual_x0(const std::vector<std::pair<std::uint64_t, SystemCues>>& systems);

// The heading of the score's first system, when it has one.
std::optional<std::string> first_title(PagesView pages);

// The systems where a new movement begins, in system order (the first system never counts).
std::vector<MovementStart> movement_starts(PagesView pages);

// One section start per movement start that has a bar: its page, its top staff and the left edge
// of that staff's first bar.
std::vector<play_order::SectionStart> section_starts(PagesView pages);

// The played order of the score's written bars, each movement starting afresh.
play_order::PlayedOrder played_order(PagesView pages,
                                     const std::vector<play_order::SystemBar>& bars);

}  // namespace score_reader::movements
