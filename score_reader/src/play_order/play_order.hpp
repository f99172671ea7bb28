#pragma once
// The time structure of a read score: its written bars (the measures the staves of one system
// hold at the same place, gathered under one lead measure), and the order in which they sound
// once repeats, first and second endings, D.C. and D.S. jumps, To Coda and Fine are played out.
// Pure functions of the page readings: nothing is kept between calls.
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "score_reader/src/frac.hpp"
#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/notation/pages_view.hpp"

namespace score_reader::play_order {

using notation::PageNotation;
using notation::PagesView;

// One written bar. `measures` index the page's measures, the lead measure first, then the match
// of each other staff of the system (in staff order) that has one. `system` is the system's
// ordinal on its page, `bar` the bar's ordinal in its system among the bars kept.
struct SystemBar {
  std::vector<std::uint64_t> measures;
  std::uint64_t page = 0;
  std::uint64_t system = 0;
  std::uint64_t bar = 0;
  float x0 = 0;
  float x1 = 0;
  friend bool operator==(const SystemBar&, const SystemBar&) = default;

  // The greatest of the measures' read lengths (a partial reading standing in for a refused
  // bar) and their expected lengths; none when no measure gives one.
  std::optional<Frac> length(const PageNotation& page) const;
};

// A written bar named by its place rather than by its position in a list.
struct BarRef {
  std::uint64_t page = 0;
  std::uint64_t system = 0;
  std::uint64_t bar = 0;
  static BarRef of(const SystemBar& b) { return {b.page, b.system, b.bar}; }
  friend bool operator==(const BarRef&, const BarRef&) = default;
};

// The form signs of one written bar.
struct Signs {
  std::optional<std::vector<std::uint8_t>> volta;  // the passes of the ending over the bar
  std::optional<notation::Jump> jump;              // a D.C. or a D.S.
  notation::Until until = notation::Until::End;    // how far that jump plays
  bool repeat_start = false;
  bool repeat_end = false;
  bool fine = false;
  bool segno = false;
  bool coda = false;
  // The coda sign stands on the bar's opening bar line: when it is the sign jumped from (the
  // first of two, with no "To Coda"), the jump is taken there, before the bar.
  bool coda_at_start = false;
  bool to_coda = false;
  bool section_start = false;
  friend bool operator==(const Signs&, const Signs&) = default;
};

// Where a section (a movement) begins: the page, the staff and the left edge of its first
// measure.
struct SectionStart {
  std::uint64_t page = 0;
  std::uint64_t staff = 0;
  float x0 = 0;
};

// The bars as they sound: written-bar indexes, a bar repeated or left out as the signs say.
// `cut` is set when the order reached its bound and was cut there (signs that would loop).
struct PlayedOrder {
  std::vector<std::uint64_t> bars;
  bool cut = false;
};

// The written bars of the score in reading order: page by page, system by system, left to right.
std::vector<SystemBar> written_bars(PagesView pages);

// The form signs of every page and the section starts attached to the written bars (one Signs
// per bar).
std::vector<Signs> signs_of(PagesView pages, const std::vector<SystemBar>& bars,
                            const std::vector<SectionStart>& section_starts = {});

// `unroll` of the signs of the pages' bars.
PlayedOrder play_order_of(PagesView pages, const std::vector<SystemBar>& bars,
                          const std::vector<SectionStart>& section_starts = {});

// The played order of bars with these signs, in written order. The order holds at most
// (2 × P × n) + 8 entries for n bars, P being the greatest pass an ending names (at least 2):
// enough for every repeat to play all its endings and for one jump to play the score again.
PlayedOrder unroll(const std::vector<Signs>& signs);

}  // namespace score_reader::play_order
