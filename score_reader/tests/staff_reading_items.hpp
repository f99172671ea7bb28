#pragma once
// The items of a built staff as the staff reader makes them: its stems found, joined and assigned
// to the heads, then the items built. Defined in staff_reading_items.cpp.
#include "score_reader/src/staff_reading/items.hpp"
#include "score_reader/tests/staff_reading_builder.hpp"

namespace staff_test {

ItemList items_of(const Staff& s, bool opus = false);

}  // namespace staff_test
