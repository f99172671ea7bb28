#pragma once
// The page-level joins that need the whole page after its content has run: dashed arcs, merged
// hairlines, beams drawn as hatching, LilyPond bracket hooks, SCORE symbol assembly and the
// notes of metronome marks.
#include <string>

namespace score_reader::pdf {

class Interpreter;

void finish_page(Interpreter& in, const std::string& producer);

}  // namespace score_reader::pdf
