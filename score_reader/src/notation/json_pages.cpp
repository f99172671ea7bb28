// The readers of whole pages of a reading and of lists of them, with the index checks (json.hpp).
#include "base/src/json_codec.hpp"
#include "score_reader/src/notation/json.hpp"
#include "score_reader/src/notation/json_instances.hpp"

// json.cpp instantiates the reader of one page.
TESSALINE_NOTATION_JSON_VALUE_READ_ELSEWHERE(score_reader::notation::PageNotation)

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

TESSALINE_NOTATION_JSON_READ(PageNotation)

}  // namespace score_reader::notation
