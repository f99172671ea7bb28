#pragma once
// The numbers users call bars by, kept once for a read score: from a bar number to the measure
// that prints it on each staff and back, the form signs of a numbered bar, and the runs of bar
// numbers a passage sounds as when its repeats are played. Built from the page readings and never
// changed afterwards; callers build it again when the reading changes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/play_order/play_order.hpp"

namespace score_reader::patch_engine {

// One printed bar on one staff: the page's index in the score, the measure's index in that
// page's measures, the staff's index in its staves, and the bar's number from 1.
struct BarRef {
  std::size_t page = 0;
  std::size_t measure = 0;
  std::size_t staff = 0;
  std::size_t number = 0;
  friend bool operator==(const BarRef&, const BarRef&) = default;
};

struct BarIndex {
  // Every numbered bar of every staff, by number and then by staff.
  std::vector<BarRef> refs;
  // The highest number given; 0 for a score without bars.
  std::size_t count = 0;

  static BarIndex of(const std::vector<notation::PageNotation>& pages);

  // The number of a page's measure; none for a measure left unnumbered or out of range.
  std::optional<std::size_t> number_of(std::size_t page, std::size_t measure) const;
  // The bar's measures, one per staff of its system, in staff order; empty for 0 or a number
  // above `count`.
  std::vector<BarRef> locate(std::size_t number) const;
  // The bar's section start, repeat signs and ending numbers. Jumps and their targets are not
  // given: a bar number alone does not say which pass a D.C. or D.S. was read on.
  play_order::Signs signs(const std::vector<notation::PageNotation>& pages, std::size_t number,
                          const std::vector<play_order::SectionStart>& section_starts) const;
  // The runs of bar numbers (inclusive) the passage from `first` to `last` sounds as, from the
  // first time `first` is played, bars above `last` left out.
  std::vector<std::pair<std::size_t, std::size_t>> played_runs(const std::vector<notation::PageNotation>& pages,
                                                               std::size_t first, std::size_t last) const;
};

}  // namespace score_reader::patch_engine
