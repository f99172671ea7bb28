#pragma once
// How note names are written: scientific ("C#4") or solfège.
#include "base/src/fields.hpp"

namespace shared::note_name {

enum class NoteNameFormat { Scientific, Solfege };
TESSALINE_ENUM(NoteNameFormat, Scientific, Solfege)

}  // namespace shared::note_name
