// The JSON readers of a page's staves, its form, its slurs and its lyrics (json_values.hpp).
#include "score_reader/src/notation/json_instances.hpp"
#include "score_reader/src/notation/json_values.hpp"

TESSALINE_NOTATION_MARK_VALUES_FIRST(TESSALINE_NOTATION_JSON_VALUE_READ)

namespace score_reader::notation {

TESSALINE_NOTATION_MARK_RECORDS_FIRST(TESSALINE_NOTATION_JSON_READ)

}  // namespace score_reader::notation
