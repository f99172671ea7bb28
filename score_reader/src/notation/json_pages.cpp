// The readers of whole pages of a reading and of lists of them, with the index checks, and of the
// small records a reading holds (json.hpp).
#include "base/src/json_codec.hpp"
#include "score_reader/src/notation/json.hpp"
#include "score_reader/src/notation/json_instances.hpp"
#include "score_reader/src/notation/page.hpp"

// json.cpp instantiates the reader of one page.
TESSALINE_NOTATION_JSON_VALUE_READ_ELSEWHERE(score_reader::notation::PageNotation)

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

// (read_json<PageNotation> is the plain reader; page_from_json adds the index checks.)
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

TESSALINE_NOTATION_JSON_READ(Frac)
TESSALINE_NOTATION_JSON_READ(Rect)
TESSALINE_NOTATION_JSON_READ(PageNotation)

}  // namespace score_reader::notation
