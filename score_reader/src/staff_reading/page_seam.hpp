#pragma once
// The least of a page reader: every staff of a page scene read in turn, system by system, each
// staff carrying its clef, key and meter to the same staff of the next system. The page reader
// proper (switches from the page's producer and fonts, ties, pending bars settled across staves)
// replaces it.
#include <vector>

#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/staff_reading/read_staff.hpp"

namespace score_reader::staff_reading {

// The reading inputs of every staff of the scene, in staff order, without carried state.
std::vector<StaffInput> staff_inputs(const page::PageScene& scene);

std::vector<StaffRead> read_page(const page::PageScene& scene);

}  // namespace score_reader::staff_reading
