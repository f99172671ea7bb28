// The JSON readers of the other marks over a page's staves and of its systems (json_values.hpp).
#include "score_reader/src/notation/json_instances.hpp"
#include "score_reader/src/notation/json_values.hpp"

TESSALINE_NOTATION_MARK_VALUES_SECOND(TESSALINE_NOTATION_JSON_VALUE_READ)

namespace score_reader::notation {

TESSALINE_NOTATION_MARK_RECORDS_SECOND(TESSALINE_NOTATION_JSON_READ)

}  // namespace score_reader::notation
