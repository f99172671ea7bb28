// The JSON readers of the bars of a reading and of what each holds but the music read in it (json_values.hpp).
#include "score_reader/src/notation/json_instances.hpp"
#include "score_reader/src/notation/json_values.hpp"

TESSALINE_NOTATION_JSON_VALUE_READ_ELSEWHERE(score_reader::notation::MeasureMusic)
TESSALINE_NOTATION_MEASURE_VALUES(TESSALINE_NOTATION_JSON_VALUE_READ)

namespace score_reader::notation {

TESSALINE_NOTATION_BAR_RECORDS(TESSALINE_NOTATION_JSON_READ)

}  // namespace score_reader::notation
