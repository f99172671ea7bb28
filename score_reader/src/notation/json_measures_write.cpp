// The JSON writers of the bars of a reading and of what each holds (json_values.hpp).
#include "score_reader/src/notation/json_instances.hpp"
#include "score_reader/src/notation/json_values.hpp"

TESSALINE_NOTATION_MEASURE_VALUES(TESSALINE_NOTATION_JSON_VALUE_WRITE)

namespace score_reader::notation {

TESSALINE_NOTATION_MEASURE_RECORDS(TESSALINE_NOTATION_JSON_WRITE)

}  // namespace score_reader::notation
