// Layouts of document records are computed once per change of the record or of the page size,
// and forgotten with their records.
#include <gtest/gtest.h>

#include <array>

#include "shared/src/layout_cache/layout_cache.hpp"
#include "shared/src/staff_bar/staff_layout.hpp"

namespace {

using shared::layout_cache::LayoutCache;
using shared::staff_bar::StaffBarData;
using shared::staff_bar::layout::StaffLayout;

TEST(LayoutCache, RecomputesOnlyWhenTheRecordOrInputChanges) {
  LayoutCache<StaffBarData, std::array<float, 2>, StaffLayout> cache;
  StaffBarData bar;
  bar.id = "a";
  const std::array<float, 2> page = {595, 842};
  // The layout ignores the page size, but the cache can't know that, so a new page size still
  // counts as a change.
  auto lay = [](const StaffBarData& b, const std::array<float, 2>&) { return shared::staff_bar::layout::layout(b); };
  const StaffLayout& first = cache.get("a", bar, page, lay);
  EXPECT_EQ(first, shared::staff_bar::layout::layout(bar));
  for (int frame = 0; frame < 10; ++frame) cache.get("a", bar, page, lay);
  // Eleven calls with equal arguments, one computation.
  EXPECT_EQ(cache.computed(), 1u);
  bar.length = 300;
  EXPECT_EQ(cache.get("a", bar, page, lay).staff_lines[0].to[0], 300);
  EXPECT_EQ(cache.computed(), 2u);
  cache.get("a", bar, {600, 800}, lay);
  EXPECT_EQ(cache.computed(), 3u);
  StaffBarData other;
  cache.get("b", other, page, lay);
  EXPECT_EQ(cache.size(), 2u);
  // Keeps the ids for which the function returns true, so "a" is forgotten.
  cache.retain([](const std::string& id) { return id == "b"; });
  EXPECT_EQ(cache.size(), 1u);
  cache.get("a", bar, {600, 800}, lay);
  // Five: "a" at first, "a" with length 300, "a" on the new page, "b", and "a" once more after it
  // was dropped, although its record and page had not changed.
  EXPECT_EQ(cache.computed(), 5u);
}

}  // namespace
