// The JSON readers and writers of the bars of a reading and of what each holds (json_values.hpp).
#include "score_reader/src/notation/json_instances.hpp"
#include "score_reader/src/notation/json_values.hpp"

TESSALINE_NOTATION_MEASURE_VALUES(TESSALINE_JSON_VALUE)

namespace score_reader::notation {

TESSALINE_NOTATION_JSON(Marks)
TESSALINE_NOTATION_JSON(ReadItem)
TESSALINE_NOTATION_JSON(LeftOutNote)
TESSALINE_NOTATION_JSON(EyeNote)
TESSALINE_NOTATION_JSON(NoteEvent)
TESSALINE_NOTATION_JSON(MeasureMusic)
TESSALINE_NOTATION_JSON(Measure)
TESSALINE_NOTATION_JSON(Written)
TESSALINE_NOTATION_JSON(WrittenMeter)
TESSALINE_NOTATION_JSON(Grace)
TESSALINE_NOTATION_JSON(Ornamentation)
TESSALINE_NOTATION_JSON(symbols::Clef)
TESSALINE_NOTATION_JSON(symbols::Notehead)
TESSALINE_NOTATION_JSON(symbols::Ornament)
TESSALINE_NOTATION_JSON(Unplayable)

}  // namespace score_reader::notation
