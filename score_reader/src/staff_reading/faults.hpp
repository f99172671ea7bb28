#pragma once
// The fault pass: every glyph the reading did not use and cannot explain becomes a fault.
#include <span>
#include <vector>

#include "score_reader/src/staff_reading/model.hpp"

namespace score_reader::staff_reading {

struct FaultSwitches {
  bool opus = false;
  bool staff_check = false;
  bool line_below = false;
};

// `used` flags the glyphs the earlier steps took; `items` are the staff's chords and rests, `graces` the
// grace items taken from among them.
std::vector<Fault> fault_pass(std::span<const G> glyphs, const std::vector<bool>& used, std::span<const Item> items,
                              std::span<const float> bar_lines, const Frame& f, const FaultSwitches& sw,
                              std::span<const Item> graces = {});

// Faults of heads no chord took: diamonds are harmonics, black and half heads unread notes.
std::vector<Fault> head_faults(std::span<const G> glyphs, const std::vector<bool>& used);

}  // namespace score_reader::staff_reading
