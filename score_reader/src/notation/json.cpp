// The JSON form of a reading, read and written: the page, lists of pages with the index checks,
// every record of the reading, and the two hand-written forms (a reduced Frac, an interned name).
#include "score_reader/src/notation/json.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "base/src/json_codec.hpp"
#include "score_reader/src/notation/page.hpp"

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

void static_names::Name::tessaline_json_write(base::json::Writer& w, const Name& v) { w.string(v.view()); }

}  // namespace score_reader

namespace score_reader::notation {

template <class T>
std::string write_json(const T& value) {
  return base::json::write(value);
}

template <class T>
base::Result<T> read_json(std::string_view text) {
  return base::json::read<T>(text);
}

std::string to_json(const PageNotation& page) { return write_json(page); }
std::string to_json(const std::vector<PageNotation>& pages) { return write_json(pages); }

// (read_json<PageNotation> is the plain reader; page_from_json adds the index checks.)
base::Result<PageNotation> page_from_json(std::string_view text) {
  auto page = read_json<PageNotation>(text);
  if (!page) return page;
  TESSALINE_TRY_VOID(page->validate());
  return page;
}

// The records of a reading that callers and tests write or read alone.
#define TESSALINE_NOTATION_JSON(T)              \
  template std::string write_json<T>(const T&); \
  template base::Result<T> read_json<T>(std::string_view);

// A bar and what was read in it.
TESSALINE_NOTATION_JSON(Marks)
TESSALINE_NOTATION_JSON(ReadItem)
TESSALINE_NOTATION_JSON(LeftOutNote)
TESSALINE_NOTATION_JSON(EyeNote)
TESSALINE_NOTATION_JSON(Measure)
TESSALINE_NOTATION_JSON(Unplayable)
TESSALINE_NOTATION_JSON(NoteEvent)
TESSALINE_NOTATION_JSON(MeasureMusic)
TESSALINE_NOTATION_JSON(Written)
TESSALINE_NOTATION_JSON(WrittenMeter)
TESSALINE_NOTATION_JSON(Grace)
TESSALINE_NOTATION_JSON(Ornamentation)
TESSALINE_NOTATION_JSON(symbols::Clef)
TESSALINE_NOTATION_JSON(symbols::Notehead)
TESSALINE_NOTATION_JSON(symbols::Ornament)
// The page's staves, the marks over them, its form and its systems.
TESSALINE_NOTATION_JSON(Staff)
TESSALINE_NOTATION_JSON(PageForm)
TESSALINE_NOTATION_JSON(JumpMark)
TESSALINE_NOTATION_JSON(Slur)
TESSALINE_NOTATION_JSON(DetectedFingering)
TESSALINE_NOTATION_JSON(Syllable)
TESSALINE_NOTATION_JSON(OttavaSpan)
TESSALINE_NOTATION_JSON(Articulation)
TESSALINE_NOTATION_JSON(TempoMark)
TESSALINE_NOTATION_JSON(ChordSymbol)
TESSALINE_NOTATION_JSON(Hairpin)
TESSALINE_NOTATION_JSON(SystemCues)
TESSALINE_NOTATION_JSON(Dynamic)
// The small records and the page.
TESSALINE_NOTATION_JSON(Frac)
TESSALINE_NOTATION_JSON(Rect)
TESSALINE_NOTATION_JSON(PageNotation)
#undef TESSALINE_NOTATION_JSON

}  // namespace score_reader::notation

// One page's reader and writer, also called by the pdf module's stored-reading codec.
TESSALINE_JSON_VALUE(score_reader::notation::PageNotation)
