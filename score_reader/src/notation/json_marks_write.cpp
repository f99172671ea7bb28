// The JSON writers of a page's staves, the marks over them, its form and its systems (json_values.hpp).
#include "score_reader/src/notation/json_instances.hpp"
#include "score_reader/src/notation/json_values.hpp"

TESSALINE_NOTATION_MARK_VALUES(TESSALINE_NOTATION_JSON_VALUE_WRITE)

namespace score_reader::notation {

TESSALINE_NOTATION_MARK_RECORDS(TESSALINE_NOTATION_JSON_WRITE)

}  // namespace score_reader::notation
