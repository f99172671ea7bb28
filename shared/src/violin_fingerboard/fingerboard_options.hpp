#pragma once
// The armed choices of the violin fingerboard diagram tool.
#include "base/src/fields.hpp"

namespace shared::violin_fingerboard {

enum class FingerboardPreset { FirstHigh2, FirstLow2, FirstLow1, FirstHigh3, Third, Fifth };
TESSALINE_ENUM(FingerboardPreset, FirstHigh2, FirstLow2, FirstLow1, FirstHigh3, Third, Fifth)
constexpr bool tessaline_enum_names_only(FingerboardPreset) { return true; }  // JSON: the name as a string

enum class BowedInstrument { Violin, Viola, Cello };
TESSALINE_ENUM(BowedInstrument, Violin, Viola, Cello)
constexpr bool tessaline_enum_names_only(BowedInstrument) { return true; }  // JSON: the name as a string

}  // namespace shared::violin_fingerboard
