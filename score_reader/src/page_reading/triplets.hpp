#pragma once
// Triplets printed without their number: beamed groups of three (or six) equal notes spaced
// evenly, and rests followed by two beamed notes of the same value. Only proposals: the staff
// reader tries each proposed set of items when a bar does not read as printed. Positions are
// page points.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "score_reader/src/staff_reading/model.hpp"

namespace score_reader::page_reading {

using BarTest = std::function<bool(float)>;

// The rests of the range [from, to) that are not whole-bar rests, pass the test and are not
// excluded, in item order.
std::vector<std::size_t> rest_led(std::span<const staff_reading::Item> items, std::size_t from, std::size_t to,
                                  const BarTest& in_bar, std::span<const std::size_t> excluded);

// At most two sets of item indexes: the beamed triplets, then those followed by the rest-led
// ones when `rest_led_search` finds a rest for every beamed pair. `beams` pairs an item with the
// beam it hangs from; `unit` is the grouping unit of a compound meter.
std::vector<std::vector<std::size_t>> implied_triplets(std::span<const staff_reading::Item> items,
                                                       std::span<const std::pair<std::size_t, std::size_t>> beams,
                                                       const BarTest& in_bar, std::optional<Frac> unit,
                                                       bool rest_led_search, float sp, bool no_threes);

}  // namespace score_reader::page_reading
