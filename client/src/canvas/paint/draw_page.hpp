#pragma once
// The last step of a page's markup painting: its shapes into the toolkit's draw list, with the
// highlighter ink in its slot (plain shapes, or the multiply pass), and the cached runs of stored
// marks in theirs: what a run painted since the last frame is tessellated into its geometry, then
// the whole geometry is copied in, moved to where the page lies.
#include <cstdint>

#include "client/src/canvas/paint/page_markups.hpp"

struct ImDrawList;

namespace client::canvas::paint {

// The page's image as the draw list holds it, copied texel on pixel the right way up: the
// command that draws it, its texture of `w` × `h` texels, and its top-left corner in the window's
// pixels. With it, the runs laid first on the page may be folded into one texture with the image.
struct PageFold {
  int command = -1;
  std::uintptr_t page_texture = 0;
  int w = 0, h = 0;
  float x = 0, y = 0;
};

void draw_page_paint(ImDrawList* dl, const PagePaint& paint, const PageFold* fold = nullptr);

// What changes how the toolkit tessellates in this draw list: the glyph atlas's texture and
// texels, the anti-aliasing flags, the global opacity and the theme's colours.
std::uint64_t toolkit_look(const ImDrawList* dl);

}  // namespace client::canvas::paint
