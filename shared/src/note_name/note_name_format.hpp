#pragma once
// How note names are written: scientific ("C#4") or solfège.
#include <cstdint>
#include <string_view>

#include "base/src/fields.hpp"

namespace shared::note_name {

// One byte, as it is kept in the records that hold it.
enum class NoteNameFormat : std::uint8_t { Scientific, Solfege };
TESSALINE_ENUM(NoteNameFormat, Scientific, Solfege)

// A format named loosely, case and surrounding white space aside: "solfege", "solfège", "doremi",
// "do re mi" and "do_re_mi" are solfège; any other text, the empty one too, is scientific.
NoteNameFormat from_str_loose(std::string_view text);

}  // namespace shared::note_name
