// The JSON form of a reading, read. The readers and writers of the bars and of the page's other
// lists are instantiated in files of their own (json_values.hpp), the writers of the page and of
// its small records in json_write.cpp, the reader of one page here, and the readers of whole pages
// and lists of pages, which call it, in json_pages.cpp.
#include "score_reader/src/notation/json.hpp"

#include "base/src/json_codec.hpp"
#include "score_reader/src/notation/json_instances.hpp"
#include "score_reader/src/notation/json_values.hpp"

TESSALINE_NOTATION_MEASURE_VALUES(TESSALINE_JSON_VALUE_ELSEWHERE)
TESSALINE_NOTATION_MARK_VALUES(TESSALINE_JSON_VALUE_ELSEWHERE)

namespace score_reader::wire {
// The stored form of a fraction, read as any record is; reduced afterwards.
struct Frac {
  uint32_t num = 0;
  uint32_t den = 0;
  TESSALINE_RECORD(Frac, num, den)
};
}  // namespace score_reader::wire

namespace score_reader {

bool Frac::tessaline_json_read(base::json::Cursor& c, Frac& out) {
  wire::Frac w;
  if (!base::json::get(c, w)) return false;
  out = Frac::make(w.num, w.den);
  return true;
}

bool static_names::Name::tessaline_json_read(base::json::Cursor& c, Name& out) {
  std::string text;
  if (!base::json::get(c, text)) return false;
  if (!static_names::intern(text, out))
    return c.fail("invalid value: a name outside the known vocabulary cannot be kept");
  return true;
}

}  // namespace score_reader

namespace score_reader::notation {

TESSALINE_NOTATION_JSON_READ(Frac)
TESSALINE_NOTATION_JSON_READ(Rect)

}  // namespace score_reader::notation

// One page's reader, also called by json_pages.cpp and by the pdf module's stored-reading codec
// (its writer is in json_write.cpp).
TESSALINE_NOTATION_JSON_VALUE_READ(score_reader::notation::PageNotation)
