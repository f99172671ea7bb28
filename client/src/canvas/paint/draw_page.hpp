#pragma once
// The last step of a page's markup painting: its shapes into the toolkit's draw list, with the
// highlighter ink in its slot (plain shapes, or the multiply pass), and the cached runs of stored
// marks in theirs: what a run painted since the last frame is tessellated into its geometry, then
// the whole geometry is copied in, moved to where the page lies.
#include <cstdint>

#include "client/src/canvas/paint/page_markups.hpp"

struct ImDrawList;

namespace client::canvas::paint {

void draw_page_paint(ImDrawList* dl, const PagePaint& paint);

// What changes how the toolkit tessellates in this draw list: the glyph atlas's texture and
// texels, the anti-aliasing flags, the global opacity and the theme's colours.
std::uint64_t toolkit_look(const ImDrawList* dl);

}  // namespace client::canvas::paint
