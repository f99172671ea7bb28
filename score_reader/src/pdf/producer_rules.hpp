#pragma once
// How a few known PDF producers' paths are painted: SCORE's retraced strokes and small slanted
// strokes, dvipdfm's thick single rules, abcm2ps's white fills and accidentals drawn from two
// strokes and two bars, and iText's small stroked closed curves. Each rule either hands the path
// back (true) or consumes it, painting it itself or dropping it (false).
#include <optional>

#include "score_reader/src/pdf/path.hpp"

namespace score_reader::pdf {

class Interpreter;

// Before a fill's rectangle check.
bool fill_rules_before(Interpreter& in, Path& path, bool fill_white);
// For a fill that was not painted out.
bool fill_rules_after(Interpreter& in, Path& path, const std::optional<Box>& clip);
// For a stroke whose device line width is set on the path.
bool stroke_rules(Interpreter& in, Path& path, const std::optional<Box>& clip);

}  // namespace score_reader::pdf
