#pragma once
// How pages are laid out on the board.
#include <cstdint>

#include "base/src/fields.hpp"

namespace shared::page_view {

enum class PageViewMode : std::uint8_t { Single, TwoPage, Book };
TESSALINE_ENUM(PageViewMode, Single, TwoPage, Book)

}  // namespace shared::page_view
