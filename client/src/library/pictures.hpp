#pragma once
// The first page of a score as the library's cards and tiles draw it while no picture of the page
// is at hand (a shadowed sheet), and whether a score was opened recently enough to offer resuming
// it.
#include <cstdint>

#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"

namespace client::library {

theme::Shapes page_picture_shapes(theme::Rect rect, const theme::Tokens& palette);
// Opened less than a day before `now` (a time after `now` counts as now); never when not opened.
bool opened_within_a_day(std::uint64_t last_opened, std::uint64_t now);

}  // namespace client::library
