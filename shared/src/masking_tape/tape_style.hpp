#pragma once
// Masking tape: its shape and its paper.
#include "base/src/fields.hpp"

namespace shared::masking_tape {

enum class MaskShape { Strip, Box };
TESSALINE_ENUM(MaskShape, Strip, Box)

enum class TapeStyle { Ivory, Graphite, White };
TESSALINE_ENUM(TapeStyle, Ivory, Graphite, White)

}  // namespace shared::masking_tape
