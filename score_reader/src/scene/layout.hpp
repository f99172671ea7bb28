#pragma once
// Staves and systems of an engraved page, found from its horizontal and vertical rules. All
// positions are page points with y growing downwards.
#include <cstdint>
#include <string_view>
#include <vector>

#include "score_reader/src/primitives.hpp"

namespace score_reader::layout {

// One staff as found from its lines.
struct StaffPt {
  float top = 0;      // y of the top line
  float bottom = 0;   // y of the bottom line
  float left = 0;     // x where all its lines have begun
  float right = 0;    // x where the first of its lines ends
  float space = 0;    // distance between neighbouring lines (a one-line staff: its clef's space)
  uint8_t lines = 0;  // 5, 6 (tablature) or 1 (one-line percussion staff)
  friend bool operator==(const StaffPt&, const StaffPt&) = default;
};

// A vertical rule in points, top <= bottom.
struct Plumb {
  float x = 0, top = 0, bottom = 0;
  friend bool operator==(const Plumb&, const Plumb&) = default;
};

// IEEE total order: -NaN < -inf < ... < -0 < +0 < ... < +inf < NaN.
bool total_less(float a, float b);

// The sets of `n` evenly spaced long rules of the page, in increasing top.
std::vector<StaffPt> find_line_sets(const primitives::PagePrimitives& page, int n, float width, float height);

// Adds the one-line percussion staves drawn beside a percussion clef to `staves` (kept sorted by top).
void one_line_staves(const primitives::PagePrimitives& page, float width, float height, std::vector<StaffPt>& staves);

// Joins rules at one x that continue each other into whole lines.
std::vector<Plumb> join_plumb_lines(std::vector<Plumb> rules, bool overlapping, bool tight);

// One system number per staff: neighbouring staves joined by a plumb line share one.
std::vector<uint32_t> systems_of(const std::vector<StaffPt>& staves, const std::vector<Plumb>& plumbs);

// A solo part from Sibelius's Qt 4 writer, where every staff stands alone.
bool qt_sibelius_solo(std::string_view producer, const std::vector<StaffPt>& staves, const std::vector<Plumb>& plumbs);

}  // namespace score_reader::layout
