#pragma once
// One mark's layout, as both sides of the guides bench compute it (lay.cpp): a guide layout, or a
// staff bar's own.
#include <array>
#include <variant>

#include "bench/guides/marks.hpp"
#include "shared/src/staff_bar/staff_layout.hpp"
#include "shared/src/violin_guide/guide_geometry.hpp"

namespace guides_bench {

using Page = std::array<float, 2>;
using shared::violin_guide::GuideLayout;

struct Laid {
  std::variant<GuideLayout, shared::staff_bar::layout::StaffLayout> layout;
  bool operator==(const Laid&) const = default;
};

Laid lay(const Mark& m, const Page& page);

}  // namespace guides_bench
