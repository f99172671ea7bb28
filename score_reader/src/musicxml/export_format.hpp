#pragma once
// The file kind a score export writes.
#include "base/src/fields.hpp"

namespace score_reader::musicxml {

enum class ExportFormat { MusicXml, Midi, Mxl };
TESSALINE_ENUM(ExportFormat, MusicXml, Midi, Mxl)

}  // namespace score_reader::musicxml
