#pragma once
// The user's thumbs-up or thumbs-down on how a bar was read.
#include "base/src/fields.hpp"

namespace shared::bar_verdict {

enum class Verdict { up, down };
TESSALINE_ENUM(Verdict, up, down)

}  // namespace shared::bar_verdict
