// The JSON form of a reading, written (json.cpp reads it).
#include "base/src/json_codec.hpp"
#include "score_reader/src/notation/json.hpp"
#include "score_reader/src/notation/json_instances.hpp"
#include "score_reader/src/notation/json_values.hpp"

TESSALINE_NOTATION_MEASURE_VALUES(TESSALINE_JSON_VALUE_ELSEWHERE)
TESSALINE_NOTATION_MARK_VALUES(TESSALINE_JSON_VALUE_ELSEWHERE)

namespace score_reader {

void static_names::Name::tessaline_json_write(base::json::Writer& w, const Name& v) { w.string(v.view()); }

}  // namespace score_reader

namespace score_reader::notation {

std::string to_json(const PageNotation& page) { return write_json(page); }
std::string to_json(const std::vector<PageNotation>& pages) { return write_json(pages); }

TESSALINE_NOTATION_JSON_WRITE(Frac)
TESSALINE_NOTATION_JSON_WRITE(Rect)
TESSALINE_NOTATION_JSON_WRITE(PageNotation)

}  // namespace score_reader::notation

// One page's writer, also called by the pdf module's stored-reading codec.
TESSALINE_NOTATION_JSON_VALUE_WRITE(score_reader::notation::PageNotation)
