#pragma once
// A staff read again around its cross-staff groups, for the bars that do not fill without them.
#include <optional>
#include <utility>
#include <vector>

#include "score_reader/src/frac.hpp"
#include "score_reader/src/page_reading/cross_staff.hpp"
#include "score_reader/src/staff_reading/read_staff.hpp"

namespace score_reader::page_reading {

// Cross-staff groups: first the other staff's notes stand in as rests; then, on the lower staff,
// the time around the group comes from the upper staff's bar, read already.
void cross_staff_retries(const staff_reading::StaffInput& in, std::optional<Frac> upbeat,
                         staff_reading::StaffRead& read, const std::vector<CrossGroup>& groups,
                         const std::vector<notation::Measure>& page, const std::vector<layout::StaffPt>& staves,
                         std::pair<float, float> scale);

}  // namespace score_reader::page_reading
