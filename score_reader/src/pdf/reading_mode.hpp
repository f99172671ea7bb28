#pragma once
// The process-wide glyph-reading mode, fixed at the first page read from two diagnostic switches.
#include <cstdint>

#include "score_reader/src/primitives.hpp"

namespace score_reader::pdf {

enum class ShapeReading : uint8_t { Normal, Blind, ShapeUnknown };

// Decided once per process from SCORE_READER_BLIND and SCORE_READER_SHAPE_UNKNOWN (each counts
// only when exactly "1"; blind wins).
ShapeReading shape_reading();
// The mode for given values of the two variables (null when unset); used by shape_reading.
ShapeReading reading_from(const char* blind, const char* shape_unknown);

// Applies blind mode to a page: glyphs with outlines become shapes, the rest lose their identity.
void blindfold(primitives::PagePrimitives& prims);

}  // namespace score_reader::pdf
