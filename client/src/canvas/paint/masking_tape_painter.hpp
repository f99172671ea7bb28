#pragma once
// Masking tape as shapes: the tape's primitives (fills, outlines and a dashed outline) for its
// look, hover, opacity and unveiling, mapped to the screen.
#include "client/src/canvas/paint/page_frame.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"

namespace client::canvas::masking_tape_painter {

using paint::Shapes;
using paint::Vec2;

// A primitive point p stands at (origin_x, origin_y) + p × scale; radii and line widths scale too.
void paint_masking_tape(Shapes& out, shared::masking_tape::TapeStyle look, std::array<float, 4> rect, bool selected,
                        float origin_x, float origin_y, float opacity, float unveil, float scale);

}  // namespace client::canvas::masking_tape_painter
