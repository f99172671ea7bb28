// The box of what a page's drawing calls paint, gathered while they are drawn.
#pragma once

#include <mupdf/fitz.h>

namespace client::pdf {

// A device that hands every call on to `target` and widens `*area` (start it empty) by the
// device-space box of each call that paints: paths, text, images, shadings and tiled patterns.
// Each box is cut to the boxes of the clips in force (paths, text, image masks), so the box may
// be larger than what shows, never smaller. Dropping it
// leaves `target` alone; close and drop the target as usual.
fz_device* new_drawn_area_device(fz_context* ctx, fz_device* target, fz_rect* area);

}  // namespace client::pdf
