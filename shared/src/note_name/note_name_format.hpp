#pragma once
// How note names are written: scientific ("C#4") or solfège.
#include <string_view>

#include "base/src/fields.hpp"

namespace shared::note_name {

enum class NoteNameFormat { Scientific, Solfege };
TESSALINE_ENUM(NoteNameFormat, Scientific, Solfege)

// A format named loosely, case and surrounding white space aside: "solfege", "solfège", "doremi",
// "do re mi" and "do_re_mi" are solfège; any other text, the empty one too, is scientific.
NoteNameFormat from_str_loose(std::string_view text);

}  // namespace shared::note_name
