// The JSON form of a reading. The readers and writers of the bars and of the page's other lists
// are instantiated in json_measures.cpp and json_marks.cpp (json_values.hpp), the rest here.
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

void static_names::Name::tessaline_json_write(base::json::Writer& w, const Name& v) { w.string(v.view()); }

bool static_names::Name::tessaline_json_read(base::json::Cursor& c, Name& out) {
  std::string text;
  if (!base::json::get(c, text)) return false;
  if (!static_names::intern(text, out))
    return c.fail("invalid value: a name outside the known vocabulary cannot be kept");
  return true;
}

}  // namespace score_reader

namespace score_reader::notation {

// (read_json<PageNotation> is the plain reader; page_from_json adds the index checks.)
std::string to_json(const PageNotation& page) { return write_json(page); }
std::string to_json(const std::vector<PageNotation>& pages) { return write_json(pages); }
base::Result<PageNotation> page_from_json(std::string_view text) {
  auto page = read_json<PageNotation>(text);
  if (!page) return page;
  TESSALINE_TRY_VOID(page->validate());
  return page;
}

base::Result<std::vector<PageNotation>> pages_from_json(std::string_view text) {
  auto pages = read_json<std::vector<PageNotation>>(text);
  if (!pages) return pages;
  for (const PageNotation& p : *pages) TESSALINE_TRY_VOID(p.validate());
  return pages;
}

TESSALINE_NOTATION_JSON(Frac)
TESSALINE_NOTATION_JSON(Rect)
TESSALINE_NOTATION_JSON(PageNotation)

}  // namespace score_reader::notation

// One page's reader and writer, also called by the pdf module's stored-reading codec.
TESSALINE_JSON_VALUE(score_reader::notation::PageNotation)
