#pragma once
// The units a system's staves are matched in (hidden.cpp and hidden_staves.cpp).
#include <cstddef>
#include <utility>
#include <vector>

#include "score_reader/src/notation/page.hpp"

namespace score_reader::assembly::hidden_units {

using Unit = std::pair<std::size_t, std::size_t>;  // positions [first, second)

// The system's staff positions cut into units: a staff group of the page whose staves stand
// together in the system is one unit, every other staff one of its own.
std::vector<Unit> units(const std::vector<notation::IndexRange>& groups, const std::vector<std::size_t>& staves);

}  // namespace score_reader::assembly::hidden_units
