// The JSON readers and writers of a page's staves, the marks over them, its form and its systems
// (json_values.hpp).
#include "score_reader/src/notation/json_instances.hpp"
#include "score_reader/src/notation/json_values.hpp"

TESSALINE_NOTATION_MARK_VALUES(TESSALINE_JSON_VALUE)

namespace score_reader::notation {

TESSALINE_NOTATION_JSON(Staff)
TESSALINE_NOTATION_JSON(OttavaSpan)
TESSALINE_NOTATION_JSON(Articulation)
TESSALINE_NOTATION_JSON(TempoMark)
TESSALINE_NOTATION_JSON(ChordSymbol)
TESSALINE_NOTATION_JSON(Hairpin)
TESSALINE_NOTATION_JSON(PageForm)
TESSALINE_NOTATION_JSON(JumpMark)
TESSALINE_NOTATION_JSON(Slur)
TESSALINE_NOTATION_JSON(SystemCues)
TESSALINE_NOTATION_JSON(DetectedFingering)
TESSALINE_NOTATION_JSON(Syllable)
TESSALINE_NOTATION_JSON(Dynamic)

}  // namespace score_reader::notation
