#pragma once
// How pages are laid out on the board.
#include "base/src/fields.hpp"

namespace shared::page_view {

enum class PageViewMode { Single, TwoPage, Book };
TESSALINE_ENUM(PageViewMode, Single, TwoPage, Book)

}  // namespace shared::page_view
