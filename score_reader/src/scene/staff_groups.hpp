#pragma once
// Staff names printed before a staff, how a short name abbreviates a full one, and the staves
// that one brace joins into a group. Geometry is in the caller's units, the same for all
// arguments of one call.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "score_reader/src/geometry.hpp"
#include "score_reader/src/primitives.hpp"
#include "score_reader/src/scene/layout.hpp"

namespace score_reader::staff_groups {

// The name printed left of a staff; none when no text with a letter stands there.
std::optional<std::string> staff_name(const primitives::PagePrimitives& page, const layout::StaffPt& staff, float width,
                                      float height);
// The name printed between two staves one above the other, as a grand staff's is set beside the
// gap between its staves; none when no text stands there.
std::optional<std::string> name_between(const primitives::PagePrimitives& page, const layout::StaffPt& upper,
                                        const layout::StaffPt& lower, float width, float height);

std::vector<std::string> tokens(std::string_view name);
bool same_name(std::string_view a, std::string_view b);
// Whether `short_name` abbreviates `full` ("Vc." abbreviates "Violoncello", "Vl." does not).
bool abbreviation_matches(std::string_view short_name, std::string_view full);

std::vector<Rect> brace_candidates(const std::vector<Rect>& boxes, float x);
std::vector<Rect> halved_braces(const std::vector<Rect>& boxes, float x, float space);
bool braced(const std::vector<Rect>& boxes, float top, float bottom, float space);
// Half-open ranges of staff indices covering all staves in order.
std::vector<std::pair<std::size_t, std::size_t>> brace_groups(const std::vector<std::pair<float, float>>& spans,
                                                              const std::vector<Rect>& boxes, float space,
                                                              const std::vector<float>& centres);

}  // namespace score_reader::staff_groups
