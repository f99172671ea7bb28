// The JSON form of a reading, read. The readers and writers of the bars and of the page's other
// lists are instantiated in files of their own (json_values.hpp), the writers of the page and of
// its small records in json_write.cpp, the reader of one page here, and the readers of whole pages
// and lists of pages, which call it, and of the small records in json_pages.cpp.
#include "score_reader/src/notation/json.hpp"

#include "base/src/json_codec.hpp"
#include "score_reader/src/notation/json_instances.hpp"
#include "score_reader/src/notation/json_values.hpp"

TESSALINE_NOTATION_MEASURE_VALUES(TESSALINE_JSON_VALUE_ELSEWHERE)
TESSALINE_NOTATION_MARK_VALUES(TESSALINE_JSON_VALUE_ELSEWHERE)

// One page's reader, also called by json_pages.cpp and by the pdf module's stored-reading codec
// (its writer is in json_write.cpp).
TESSALINE_NOTATION_JSON_VALUE_READ(score_reader::notation::PageNotation)
