// The stored record's JSON form: this file is the pdf module's JSON codec, kept apart from the PDF
// library so that the reading of a stored text can be fuzzed alone.
#include "base/src/json_codec.hpp"
#include "score_reader/src/pdf/carried.hpp"

// A page is read and written by the notation module's codec; only the envelope is made here.
TESSALINE_JSON_VALUE_ELSEWHERE(score_reader::notation::PageNotation)

namespace score_reader::pdf {

struct Carried {
  uint32_t version = 0;
  std::string print;
  std::vector<notation::PageNotation> pages;
  TESSALINE_RECORD(Carried, version, print, pages)
};

}  // namespace score_reader::pdf

TESSALINE_JSON_CODEC(score_reader::pdf::Carried)

namespace score_reader::pdf {

base::Result<std::string> carried_text(std::string_view print, const std::vector<notation::PageNotation>& pages) {
  Carried record{kCarriedVersion, std::string(print), pages};
  std::string json = base::json::write(record);
  // A number that is not finite is written as null, which no reader takes back: storing it would
  // report success and lose the reading.
  auto back = base::json::read<Carried>(json);
  if (!back) return base::err("a value in it is not a finite number (" + back.error() + ")");
  for (const notation::PageNotation& p : pages)
    if (auto ok = p.validate(); !ok) return base::err(ok.error());
  return json;
}

std::optional<std::vector<notation::PageNotation>> read_carried(std::string_view text, std::size_t page_count,
                                                                std::string_view print) {
  auto carried = base::json::read<Carried>(text);
  if (!carried) return std::nullopt;
  if (carried->version != kCarriedVersion || carried->pages.size() != page_count || carried->print != print)
    return std::nullopt;
  // What could not be stored again is refused too: a number beyond a float's range reads as an
  // infinity, which the writer cannot write (carried_text also checks every index).
  if (!carried_text(print, carried->pages)) return std::nullopt;
  return std::move(carried->pages);
}

}  // namespace score_reader::pdf
