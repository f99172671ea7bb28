#include "score_reader/src/notation/json.hpp"

#include "base/src/json.hpp"

namespace score_reader::wire {
// The stored form of a fraction, read as any record is; reduced afterwards.
struct Frac {
  uint32_t num = 0;
  uint32_t den = 0;
  TESSALINE_RECORD(Frac, num, den)
};
}  // namespace score_reader::wire

namespace base::json::detail {

template <>
bool get<score_reader::Frac>(Cursor& c, score_reader::Frac& v) {
  score_reader::wire::Frac w;
  if (!get(c, w)) return false;
  v = score_reader::Frac::make(w.num, w.den);
  return true;
}

template <>
void put<score_reader::static_names::Name>(Writer& w, const score_reader::static_names::Name& v) {
  w.string(v.view());
}

template <>
bool get<score_reader::static_names::Name>(Cursor& c, score_reader::static_names::Name& v) {
  std::string text;
  if (!get(c, text)) return false;
  if (!score_reader::static_names::intern(text, v))
    return c.fail("invalid value: a name outside the known vocabulary cannot be kept");
  return true;
}

// A list of flags (the generic reader takes list elements by reference, which std::vector<bool>
// cannot give).
template <>
bool get<std::vector<bool>>(Cursor& c, std::vector<bool>& v) {
  if (c.kind() != Tok::begin_array) return c.invalid_type("a sequence");
  c.next();
  v.clear();
  while (c.kind() != Tok::end_array) {
    bool b = false;
    if (!get(c, b)) return false;
    v.push_back(b);
  }
  c.next();
  return true;
}

}  // namespace base::json::detail

namespace score_reader::notation {

template <class T>
std::string write_json(const T& value) {
  return base::json::write(value);
}

template <class T>
base::Result<T> read_json(std::string_view text) {
  return base::json::read<T>(text);
}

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

#define TESSALINE_NOTATION_JSON(T)                      \
  template std::string write_json<T>(const T&);         \
  template base::Result<T> read_json<T>(std::string_view);

TESSALINE_NOTATION_JSON(Frac)
TESSALINE_NOTATION_JSON(Rect)
TESSALINE_NOTATION_JSON(Staff)
TESSALINE_NOTATION_JSON(OttavaSpan)
TESSALINE_NOTATION_JSON(Marks)
TESSALINE_NOTATION_JSON(ReadItem)
TESSALINE_NOTATION_JSON(LeftOutNote)
TESSALINE_NOTATION_JSON(EyeNote)
TESSALINE_NOTATION_JSON(NoteEvent)
TESSALINE_NOTATION_JSON(MeasureMusic)
TESSALINE_NOTATION_JSON(Measure)
TESSALINE_NOTATION_JSON(Written)
TESSALINE_NOTATION_JSON(WrittenMeter)
TESSALINE_NOTATION_JSON(Grace)
TESSALINE_NOTATION_JSON(Ornamentation)
TESSALINE_NOTATION_JSON(Articulation)
TESSALINE_NOTATION_JSON(TempoMark)
TESSALINE_NOTATION_JSON(ChordSymbol)
TESSALINE_NOTATION_JSON(Hairpin)
TESSALINE_NOTATION_JSON(PageForm)
TESSALINE_NOTATION_JSON(Slur)
TESSALINE_NOTATION_JSON(SystemCues)
TESSALINE_NOTATION_JSON(DetectedFingering)
TESSALINE_NOTATION_JSON(Syllable)
TESSALINE_NOTATION_JSON(Dynamic)
TESSALINE_NOTATION_JSON(symbols::Clef)
TESSALINE_NOTATION_JSON(symbols::Notehead)
TESSALINE_NOTATION_JSON(symbols::Ornament)
TESSALINE_NOTATION_JSON(Unplayable)
TESSALINE_NOTATION_JSON(PageNotation)

}  // namespace score_reader::notation
