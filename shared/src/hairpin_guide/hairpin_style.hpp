#pragma once
// Hairpin guides: their kind and line style.
#include "base/src/fields.hpp"

namespace shared::hairpin_guide {

enum class HairpinKind { Crescendo, Decrescendo, Arrow };
TESSALINE_ENUM(HairpinKind, Crescendo, Decrescendo, Arrow)

struct HairpinStyle {
  bool dashed = false;
  TESSALINE_RECORD(HairpinStyle, dashed)
  bool operator==(const HairpinStyle&) const = default;
};

}  // namespace shared::hairpin_guide
