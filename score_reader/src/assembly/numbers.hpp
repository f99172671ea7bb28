#pragma once
// The numbers users call the bars of a read score by: every staff's bars of a system numbered
// from where the previous system stopped, left to right, the sliver before a system's first bar
// line (a measure read as empty at a staff's start) left unnumbered. The longest staff of a system
// sets how far the numbering moves on, so the k-th bar of every staff of a system shares a number.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/notation/pages_view.hpp"

namespace score_reader::assembly {

struct BarNumbers {
  std::map<std::pair<std::size_t, std::size_t>, std::uint64_t> by_place;  // (page, measure) -> number
  std::uint64_t count = 0;  // the highest number given; 0 for a score without bars

  std::optional<std::uint64_t> number_of(std::size_t page, std::size_t measure) const;
};

BarNumbers number_bars(notation::PagesView pages);

}  // namespace score_reader::assembly
