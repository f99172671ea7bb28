// The JSON readers of the music read in a bar (json_values.hpp).
#include "score_reader/src/notation/json_instances.hpp"
#include "score_reader/src/notation/json_values.hpp"

TESSALINE_NOTATION_JSON_VALUE_READ(score_reader::notation::MeasureMusic)

namespace score_reader::notation {

TESSALINE_NOTATION_MUSIC_RECORDS(TESSALINE_NOTATION_JSON_READ)

}  // namespace score_reader::notation
