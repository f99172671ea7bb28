#pragma once
// Small geometric checks of the staff reading that stand on their own.
#include <cstddef>
#include <span>
#include <vector>

#include "score_reader/src/staff_reading/model.hpp"

namespace score_reader::staff_reading {

// Whether a proposed set of implied triplets is worth trying: every other chord of the bar
// ([left, right)) with the stem direction of one of the set's items stands at the start of a
// triple and lasts at least three times each of the set's durations, and no other chord has one
// of those durations exactly.
bool triplet_set_fits(std::span<const std::size_t> set, std::span<const Item> items, float left, float right, float sp);

}  // namespace score_reader::staff_reading
