/*
 * Names the music symbol a shape shows by comparing its ink grid and proportions with stored
 * templates, and judges from a page's shapes which font or program drew it. `matched` is the core
 * search: `classify` wraps it with size rules for one font, and `shape_symbol` and
 * `shape_of_unknown` build on that. `page_font_in` and `makers_head` call `matched` with their own
 * tests on the producer text, while `after_a_root` and `whole_number` use a failed `classify` as
 * the sign of a letter or other unknown neighbour. The shared tables are built on first use and
 * then only read, and cut-down copies of them are cached to shorten searches.
 */
#include "score_reader/src/symbols/templates.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <string>

#include "score_reader/src/symbols/ink_hex.hpp"
#include "score_reader/src/symbols/template_rows.hpp"

namespace score_reader::symbols::outline {

using primitives::Blob;
using primitives::Ink;

namespace {

// An ink grid as sixteen rows of eight columns, one byte a row, so a shift by 8 moves the picture
// one row and a shift by 1 one column.
struct Wide {
  uint64_t lo, hi;
};
// The byte that leaves one word must enter the other, or the grid would tear between its eighth
// and ninth rows.
Wide rows_up(Wide v) { return {v.lo << 8, (v.hi << 8) | (v.lo >> 56)}; }
Wide rows_down(Wide v) { return {(v.lo >> 8) | (v.hi << 56), v.hi >> 8}; }
constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
// The mask clears the top bit of each byte, where the shift has just put a bit of the neighbouring
// row.
Wide cols_right(Wide v) { return {(v.lo >> 1) & kLow7, (v.hi >> 1) & kLow7}; }
// Here the mask comes first: it drops each row's top bit before the shift could carry it into the
// next row.
Wide cols_left(Wide v) { return {(v.lo & kLow7) << 1, (v.hi & kLow7) << 1}; }

bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool has(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

// Page extent in staff spaces: with x = 600, a box 0.02 wide and s = 10, the result is 1.2.
float width_of(const Blob& b, float x, float s) { return x * (b.right - b.left) / s; }
float height_of(const Blob& b, float y, float s) { return y * (b.bottom - b.top) / s; }
float centre_y(const Blob& b, float y) { return y * (b.top + b.bottom) / 2; }

// The size of a whole or half rest: a single contour, wider than high. It does not look at the
// ink, so callers add their own test that the box is nearly full.
bool whole_rest_block(const Blob& b, float w, float h) {
  return w >= 1 && w <= 1.45f && h >= 0.4f && h <= 0.75f && b.subpaths == 1;
}

// `lib` cut to the rows `keep` takes, each table in its place with its rows in their order: a
// search whose test refuses every other row finds the same in it, and visits fewer.
template <class Keep>
Library rows_kept(const Library& lib, Keep&& keep) {
  Library out;
  for (const TemplateTable& table : lib) {
    TemplateTable& kept = out.emplace_back(TemplateTable{table.name, table.producer, {}});
    for (const OutlineTemplate& t : table.rows)
      if (keep(t)) kept.rows.push_back(t);
  }
  return out;
}

// The program's own tables cut to the rows of one font stem, made once a stem for every reading.
const Library& own_rows_of_stem(std::string_view stem) {
  // Readings may run at once, so both lookup and insertion happen under the lock. The returned
  // reference outlives it: map nodes do not move when others are added, and an entry is never
  // changed or erased.
  static std::mutex guard;
  static std::map<std::string, Library, std::less<>> cut;
  std::lock_guard lock(guard);
  auto it = cut.find(stem);
  if (it == cut.end())
    it = cut.emplace(std::string(stem), rows_kept(library(), [&](const OutlineTemplate& t) {
                       return font_stem(t.font) == stem;
                     })).first;
  return it->second;
}

}  // namespace

// Tries the nine placements of `ink` (three row shifts by three column shifts) and keeps the
// fewest differing bits. Bits pushed over the edge are lost and empty ones come in, so shifting
// `ink` is not quite the same as shifting `bitmap`.
uint32_t distance(const Ink& ink, const Ink& bitmap) {
  const Wide base{ink.lo, ink.hi};
  const Wide rows[3] = {base, rows_up(base), rows_down(base)};
  uint32_t best = std::numeric_limits<uint32_t>::max();
  for (const Wide& r : rows)
    for (const Wide& p : {r, cols_right(r), cols_left(r)}) {
      uint32_t d = uint32_t(__builtin_popcountll(p.lo ^ bitmap.lo) + __builtin_popcountll(p.hi ^ bitmap.hi));
      best = std::min(best, d);
    }
  return best;
}

std::optional<TemplateMatch> matched(const Blob& blob, const TemplateTest& accept, const TemplateTest* prefer, float x,
                                     float y, float space, const Library& lib) {
  const float w = width_of(blob, x, space), h = height_of(blob, y, space);
  struct Candidate {
    const OutlineTemplate* t;
    bool preferred;
    uint32_t d;
    float r;
  };
  std::vector<Candidate> candidates;
  // Every table in order, each template judged by its contours and size first: those tests cost
  // nothing beside the caller's test, which most templates of a page's shapes fail on size.
  for (const auto& table : lib)
    for (const OutlineTemplate& t : table.rows) {
      if (int64_t(t.contours) != int64_t(blob.subpaths)) continue;
      // The size of the blob relative to the template, taken from the height. A shape of 0.99 by
      // 0.84 against a head of 1.32 by 1.12 gives 0.75, and its width ratio, also 0.75, agrees.
      const float r = h / t.height;
      // Written as a negated range so that a NaN, as from a zero height over a zero space, is
      // refused too.
      if (!(r >= 0.45f && r <= 1.15f)) continue;
      if (!(std::fabs(w / t.width - r) < 0.07f * r)) continue;
      if (!accept(t, table.producer)) continue;
      candidates.push_back({&t, prefer && (*prefer)(t, table.producer), distance(blob.ink, t.bitmap), r});
    }
  if (candidates.empty()) return std::nullopt;
  // The sort is stable, so without `prefer` templates at equal distance stay in table order and
  // the earlier table wins.
  std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
    if (a.d != b.d) return a.d < b.d;
    if (!prefer) return false;
    if (a.preferred != b.preferred) return a.preferred;
    return std::fabs(a.r - 1) < std::fabs(b.r - 1);
  });
  const Candidate& best = candidates.front();
  // Stays at the maximum when no other symbol competes, which lets the best pass on its distance
  // alone.
  uint32_t d2 = std::numeric_limits<uint32_t>::max();
  // Candidates are sorted by distance, so the first one of another symbol at a similar scale is
  // the nearest rival. Rows of the same symbol from other fonts are no rivals.
  for (const auto& c : candidates)
    if (!(c.t->symbol == best.t->symbol) && std::fabs(c.r - best.r) < 0.1f) {
      d2 = c.d;
      break;
    }
  // At most 16 of the 128 cells may differ, and a rival must be at least 3 worse: with a best of
  // 10, a rival at 12 makes the answer ambiguous and gives nothing, one at 13 does not.
  if (best.d > 16 || uint64_t(d2) < uint64_t(best.d) + 3) return std::nullopt;
  return TemplateMatch{std::string(best.t->font), space * best.r * best.t->offset, best.r, best.t->symbol};
}

// Digits go only together with a dash before them: "Emmentaler-20" is cut, but "capella3" comes
// back whole. The result is a view into the argument and must not outlive it.
std::string_view font_stem(std::string_view font) {
  std::size_t end = font.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(font[end - 1]))) --end;
  if (end < font.size() && end > 0 && font[end - 1] == '-') return font.substr(0, end - 1);
  return font;
}

// The size rules run first for a full block and an eight, then the templates of the font's stem,
// then size rules for accidentals. The last also get shapes whose template match was too far or
// ambiguous.
std::optional<TemplateMatch> classify(const Blob& blob, std::string_view font, float x, float y, float space,
                                      float top_line, const Library& lib) {
  const float w = width_of(blob, x, space), h = height_of(blob, y, space);
  bool skip_eight = false;
  if (whole_rest_block(blob, w, h)) {
    // More than 111 of the 128 cells inked means a solid bar. A half rest looks the same here;
    // `shape_of_unknown` tells them apart by position.
    if (blob.ink.count() > 111) return TemplateMatch{"", 0, 1, Symbol::rest(Value::Whole)};
    skip_eight = true;
  }
  if (!skip_eight && blob.curved && blob.subpaths == 3 && w >= 0.75f && w <= 1.25f && h >= 0.9f && h <= 1.4f) {
    // An eight is taken by size only above the staff, y pointing down: with the top line at 100
    // and a space of 10, its centre must lie between 65 and 100.
    const float c = centre_y(blob, y);
    if (c > top_line - 3.5f * space && c < top_line) return TemplateMatch{"", 0, 0.5f, Symbol::digit(8)};
  }
  const std::string_view stem = font_stem(font);
  const TemplateTest accept = [stem](const OutlineTemplate& t, bool) { return font_stem(t.font) == stem; };
  // The cached cut holds just the program's own rows, so it may stand in only when `lib` is that
  // very object, compared by address. A caller's own library is searched itself.
  if (auto m = matched(blob, accept, nullptr, x, y, space, &lib == &library() ? own_rows_of_stem(stem) : lib))
    return m;
  if (blob.curved) {
    if (blob.subpaths == 1 && h >= 2.0f && h <= 2.5f && w >= 0.6f && w <= 0.85f)
      return TemplateMatch{"", 0.47f * space, 1, Symbol::accidental(Accidental::Flat)};
    return std::nullopt;
  }
  // Straight-sided shapes of two contours share one height range and are told apart by width; a
  // width between 0.8 and 0.85 is left undecided.
  if (blob.subpaths != 2 || !(h >= 2.4f && h <= 3.1f)) return std::nullopt;
  if (w >= 0.85f && w <= 1.2f) return TemplateMatch{"", 0, 1, Symbol::accidental(Accidental::Sharp)};
  if (w >= 0.55f && w <= 0.8f) return TemplateMatch{"", 0, 1, Symbol::accidental(Accidental::Natural)};
  return std::nullopt;
}

std::optional<Symbol> shape_symbol(const Blob& blob, std::optional<std::string_view> font, float x, float y,
                                   float space, float top_line, const Library& lib) {
  // A known font is final: when its templates and size rules fail, other fonts' templates are not
  // tried.
  if (font) {
    if (auto m = classify(blob, *font, x, y, space, top_line, lib)) return m->symbol;
    return std::nullopt;
  }
  if (whole_rest_block(blob, width_of(blob, x, space), height_of(blob, y, space)) && blob.ink.count() > 111)
    return Symbol::rest(Value::Whole);
  const TemplateTest all = [](const OutlineTemplate&, bool) { return true; };
  if (auto m = matched(blob, all, nullptr, x, y, space, lib)) return m->symbol;
  return std::nullopt;
}

// Matches the lower-cased name from specific to general, so the order matters: "Finale Maestro"
// also contains "maestro", and "OpusChords" also starts with "opus". The views returned are of
// literals, not of the local copy.
std::optional<std::string_view> template_font_for(std::string_view font_name) {
  std::string low(font_name);
  for (char& c : low) c = char(std::tolower(static_cast<unsigned char>(c)));
  const std::string_view n = low;
  if (starts(n, "bravura")) return "Bravura";
  if (starts(n, "leland")) return "Leland";
  if (starts(n, "petaluma")) return "Petaluma";
  if (starts(n, "emmentaler") || starts(n, "feta") || starts(n, "pfaemmentaler")) return "Emmentaler-20";
  if (starts(n, "finalemaestro") || starts(n, "finale maestro")) return "FinaleMaestro";
  if (starts(n, "finalebroadway") || starts(n, "finale broadway")) return "FinaleBroadway";
  if (has(n, "maestro") || n == "type3 sonata" || n == "sonata") return "Maestro";
  if (starts(n, "opusspecial") || starts(n, "helsinkispecial")) return "OpusSpecialStd";
  if (starts(n, "opusfiguredbass")) return "OpusFiguredBassStd";
  if (starts(n, "opuschords")) return "OpusChordsStd";
  if (starts(n, "opus")) return "OpusStd";
  if (starts(n, "helsinki")) return "HelsinkiStd";
  if (has(n, "capella3")) return "capella3";
  if (starts(n, "mscore")) return "MScore";
  if (starts(n, "gootville")) return "Gootville";
  if (starts(n, "musejazz")) return "MuseJazz";
  if (starts(n, "leipzig")) return "Leipzig";
  return std::nullopt;
}

std::optional<Symbol> shape_of_unknown(const Blob& blob, std::string_view font_name, float x, float y, float space,
                                       float top_line, const Library& lib) {
  auto s = shape_symbol(blob, template_font_for(font_name), x, y, space, top_line, lib);
  if (s && *s == Symbol::rest(Value::Whole)) {
    // Distance from a height to the nearest line of the staff's grid, continued past the staff.
    // With the top line at 100 and a space of 10, a block from 115 to 120 has offsets 5 and 0 and
    // becomes a half rest; one from 110 to 115 stays whole, as does a tie.
    auto off = [&](float e) { return std::fabs(e - (top_line + std::round((e - top_line) / space) * space)); };
    if (off(y * blob.bottom) < off(y * blob.top)) return Symbol::rest(Value::Half);
  }
  return s;
}

// Compares the stem, so all sizes of a font are judged alike. Producer texts are matched with
// their case, and a font not named here, such as Bravura, is taken to come from MuseScore.
bool made_by(std::string_view template_font, std::string_view producer) {
  const std::string_view f = font_stem(template_font);
  if (f == "Emmentaler") return has(producer, "LilyPond");
  if (f == "Gonville") return has(producer, "Skia/PDF");
  if (f == "Petaluma" || f == "Leland") return has(producer, "MuseScore") || starts(producer, "cairo");
  if (f == "Leipzig") return starts(producer, "cairo");
  if (f == "abcm2ps") return starts(producer, "abcm2ps");
  if (f == "score") return starts(producer, "SCORE");
  if (f == "tuxguitar") return starts(producer, "iText");
  if (f == "guitarpro") return has(producer, "GuitarPro") || has(producer, "Guitar Pro");
  return has(producer, "MuseScore");
}

std::optional<TemplateMatch> makers_head(const Blob& blob, std::string_view producer, float x, float y, float space,
                                         const Library& lib) {
  // When the producer text names neither program, this refuses every row and the result is empty.
  const TemplateTest accept = [producer](const OutlineTemplate& t, bool) {
    return (t.font == "score" || t.font == "abcm2ps") && made_by(t.font, producer);
  };
  static const Library makers = rows_kept(library(), [](const OutlineTemplate& t) {
    return t.font == "score" || t.font == "abcm2ps";
  });
  return matched(blob, accept, nullptr, x, y, space, &lib == &library() ? makers : lib);
}

// Each candidate that matches a head votes for its template's font. Votes are kept by full name
// but compared first by stem: with 3 for "Emmentaler-20" and 2 for "Emmentaler-11", both stand in
// a group of 5, and the name with 3 votes of its own is returned.
std::optional<std::string> page_font_in(const std::vector<PageCandidate>& candidates, std::string_view producer,
                                        bool any_font, float x, float y, const Library& lib) {
  const TemplateTest accept = [&](const OutlineTemplate& t, bool in_producer) {
    if (any_font) return true;
    return (!in_producer || made_by(t.font, producer)) && !(t.font == "Maestro" && has(producer, "MuseScore"));
  };
  // Settles equal distances in favour of a producer table that fits the page's producer text.
  const TemplateTest prefer = [&](const OutlineTemplate& t, bool in_producer) {
    return in_producer && made_by(t.font, producer);
  };
  std::vector<std::pair<std::string, int>> votes;
  for (const auto& c : candidates) {
    auto m = matched(c.blob, accept, &prefer, x, y, c.space, lib);
    if (!m || !m->symbol.is(SymbolKind::Head)) continue;
    auto it = std::find_if(votes.begin(), votes.end(), [&](const auto& v) { return v.first == m->font; });
    if (it == votes.end())
      votes.emplace_back(m->font, 1);
    else
      ++it->second;
  }
  if (votes.empty()) return std::nullopt;
  std::size_t best = 0;
  int best_group = -1, best_own = -1;
  for (std::size_t k = 0; k < votes.size(); ++k) {
    int group = 0;
    for (const auto& v : votes)
      if (font_stem(v.first) == font_stem(votes[k].first)) group += v.second;
    if (std::pair(group, votes[k].second) >= std::pair(best_group, best_own)) {  // the later wins a tie
      best = k;
      best_group = group;
      best_own = votes[k].second;
    }
  }
  const std::string& font = votes[best].first;
  bool in_producer_table = false;
  for (const auto& table : lib)
    if (table.producer)
      for (const auto& row : table.rows)
        if (row.font == font) in_producer_table = true;
  // A font the producer text supports needs more than a third of the candidates, any other more
  // than half.
  const int k =
      (in_producer_table && made_by(font, producer)) || (font == "Bravura" && made_by("Bravura", producer)) ? 3 : 2;
  // Shapes that cast no vote still count in the total. With 10 candidates, a group of 4 passes at
  // k = 3 (12 > 10) but not at k = 2 (8).
  if (best_group >= 3 && int64_t(k) * best_group > int64_t(candidates.size())) return font;
  return std::nullopt;
}

// No staff space is known here, so it is derived from the heads themselves: round shapes close to
// a stored head give their heights, and the median over the template's height is the space. Clefs
// are then compared at that scale.
bool drawn_by_abcm2ps(const std::vector<Blob>& blobs, float x, float y, const Library& lib) {
  std::vector<const OutlineTemplate*> heads, clefs;
  for (std::string_view name : {"ABCM2PS", "ABCM2PS_OLD"})
    for (const auto& table : lib)
      if (table.name == name)
        for (const auto& row : table.rows) {
          if (row.symbol == Symbol::head(Head::Black)) heads.push_back(&row);
          if (row.symbol.is(SymbolKind::Clef)) clefs.push_back(&row);
        }
  if (heads.empty()) return false;
  const float reference = heads.front()->height;
  std::vector<float> heights;
  for (const Blob& b : blobs) {
    const float bw = x * (b.right - b.left), bh = y * (b.bottom - b.top);
    if (b.subpaths != 1 || !b.curved || !(std::fabs(bw - bh) < 0.03f * bh)) continue;
    if (std::any_of(heads.begin(), heads.end(),
                    [&](const OutlineTemplate* t) { return distance(b.ink, t->bitmap) < 5; }))
      heights.push_back(bh);
  }
  if (heights.size() < 8) return false;
  std::sort(heights.begin(), heights.end());
  // The median keeps a few stray shapes from spoiling the scale. Against a head 1.77 spaces high,
  // a median of 8.85 gives a space of 5.
  const float space = heights[heights.size() / 2] / reference;
  for (const Blob& b : blobs) {
    const float w = width_of(b, x, space), h = height_of(b, y, space);
    for (const OutlineTemplate* t : clefs)
      if (int64_t(t->contours) == int64_t(b.subpaths) && std::fabs(h / t->height - 1) < 0.04f &&
          std::fabs(w / t->width - 1) < 0.06f && distance(b.ink, t->bitmap) < 7)
        return true;
  }
  return false;
}

bool after_a_root(const Blob& c, const std::vector<Blob>& blobs, std::string_view font, float x, float y, float space,
                  float top_line, const Library& lib) {
  if (blobs.empty()) return false;
  auto beside = [&](const Blob& b) {
    const float cy = centre_y(b, y);
    return cy > y * c.top && cy < y * c.bottom;
  };
  // This pass must finish before the next one starts: a head to the right, at the shape's height,
  // makes it a note's accidental whatever stands to its left.
  for (const Blob& b : blobs) {
    if (x * b.left > x * c.right - 0.2f * space && x * b.left - x * c.right < 2.5f * space && beside(b)) {
      auto m = classify(b, font, x, y, space, top_line, lib);
      if (m && m->symbol.is(SymbolKind::Head)) return false;
    }
  }
  for (const Blob& b : blobs) {
    if (b == c) continue;
    const float gap = x * c.left - x * b.right, height = y * (b.bottom - b.top), width = x * (b.right - b.left);
    // `classify` comes last, so the template search runs only for shapes already placed and sized
    // like a letter; here its failure is the evidence wanted.
    if (gap >= -0.2f * space && gap < 0.6f * space && height >= 1.5f * space && height <= 2.7f * space &&
        width >= 0.6f * space && width <= 2.6f * space && beside(b) && !classify(b, font, x, y, space, top_line, lib))
      return true;
  }
  return false;
}

bool whole_number(const Blob& g, const std::vector<Blob>& blobs, std::string_view font, float x, float y, float space,
                  float top_line, const Library& lib) {
  const float gw = x * (g.right - g.left), gh = y * (g.bottom - g.top);
  for (const Blob& b : blobs) {
    if (b == g) continue;
    // One of the two differences is the real gap and the other is negative, so the larger serves
    // for both sides. For a digit from 10 to 20 and a neighbour from 23 to 30 they are 3 and -20;
    // overlapping boxes give a negative gap.
    const float gap = std::max(x * b.left - x * g.right, x * g.left - x * b.right);
    const float bw = x * (b.right - b.left), bh = y * (b.bottom - b.top);
    const bool neighbour = bw < 2 * gw && gap >= -0.2f * space && gap < 0.6f * space && bh > 0.7f * gh &&
                           std::fabs((y * b.top + y * b.bottom) - (y * g.top + y * g.bottom)) / 2 < 0.3f * gh;
    // A neighbour that `classify` recognises, such as another digit, does not count against the
    // number.
    if (neighbour && !classify(b, font, x, y, space, top_line, lib)) return false;
  }
  return true;
}

// Built once on first use and never changed, so pointers to its rows stay valid. Its address
// matters as well: `classify` and `makers_head` compare it to decide whether their cached cuts
// apply.
const Library& library() {
  static const Library lib = template_rows();
  return lib;
}

}  // namespace score_reader::symbols::outline
