#pragma once
// A guitar chord diagram drawn as shapes: six strings, the frets (a nut at the first position),
// a barre, the finger dots with their numbers, open and muted strings above the nut, the
// position numeral beside the first fret and the tuning of a tuned-down guitar above the grid.
#include "client/src/model/marks.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::instrument_tools {

// The diagram with its box's top-left corner at `at`, `s` its width in screen points.
theme::Shapes fretboard_diagram_shapes(const model::FretboardDiagramData& d, theme::Vec2 at, float s,
                                       theme::Color32 color);

}  // namespace client::instrument_tools
