#pragma once
// The last step of a page's markup painting: its shapes into the toolkit's draw list, with the
// highlighter ink in its slot (plain shapes, or the multiply pass).
#include "client/src/canvas/paint/page_markups.hpp"

struct ImDrawList;

namespace client::canvas::paint {

void draw_page_paint(ImDrawList* dl, const PagePaint& paint);

}  // namespace client::canvas::paint
