#pragma once
// The armed choices of the violin fingerboard diagram tool.
#include "base/src/fields.hpp"

namespace shared::violin_fingerboard {

enum class FingerboardPreset { FirstHigh2, FirstLow2, FirstLow1, FirstHigh3, Third, Fifth };
TESSALINE_ENUM(FingerboardPreset, FirstHigh2, FirstLow2, FirstLow1, FirstHigh3, Third, Fifth)

enum class BowedInstrument { Violin, Viola, Cello };
TESSALINE_ENUM(BowedInstrument, Violin, Viola, Cello)

}  // namespace shared::violin_fingerboard
