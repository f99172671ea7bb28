/*
 * Turns the lines, boxes and texts of a page into systems of staves with instrument groups, bands
 * and markings, then joins the systems of many pages into one score map with a shared instrument
 * list. On a page, long horizontal lines become staves, vertical lines tie staves into systems,
 * and the texts and braces to the left decide which staves form one group and what it is called.
 * Building the map carries instruments and staff layouts forward from system to system, so the
 * pages must come in reading order. Coordinates are fractions of the page with y growing
 * downwards, and staves stay sorted from top to bottom, which the later steps rely on.
 */
#include "shared/src/score_map/detect.hpp"

#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/src/utf8.hpp"
#include "score_reader/src/scene/staff_groups.hpp"
#include "shared/src/score_map/edit.hpp"
#include "shared/src/unicode/properties.hpp"

namespace shared::score_map::detect {

namespace {

// One unit of page height as a page fraction, so tolerances can be written in points: at a height
// of 800 it is 0.00125. A size below 1 counts as 1, which keeps an empty page size from dividing
// by zero.
float point_v(const PagePrimitives& p) { return 1.0f / std::max(p.page_size.second, 1.0f); }
float point_h(const PagePrimitives& p) { return 1.0f / std::max(p.page_size.first, 1.0f); }

// Touching the page's edge is not enough, and a box that lies partly outside is kept whole, not
// clipped.
bool overlaps_page(const NormRect& r) { return r.right > 0 && r.left < 1 && r.bottom > 0 && r.top < 1; }

// Floats in ascending total order (negative NaNs first, positive NaNs last).
bool total_less(float a, float b) {
  // The bits of a float compare like integers except that negatives run backwards, so their lower
  // 31 bits are flipped. This keeps the order strict even with NaN, where a plain < would break
  // the contract of std::sort.
  auto key = [](float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i < 0 ? (i ^ INT32_MAX) : i;
  };
  return key(a) < key(b);
}

float line_overlap(const HLine& a, const HLine& b) { return std::min(a.x1, b.x1) - std::max(a.x0, b.x0); }
// The shared stretch must be at least half of the shorter line. Lines over 0.1 to 0.9 and 0.5 to
// 0.95 share 0.4, more than half of 0.45, and pass; lines apart give a negative overlap and fail.
bool overlaps_enough(const HLine& a, const HLine& b) {
  return line_overlap(a, b) >= 0.5f * std::min(a.x1 - a.x0, b.x1 - b.x0);
}

// Makes a staff of `count` lines of the chain starting at position `from`. The chain holds indexes
// into `lines` in order of y, so its ends are the top and bottom; left and right are the widest
// reach of its lines.
Staff staff_of(const std::vector<HLine>& lines, const std::vector<std::size_t>& chain, std::size_t from,
               std::size_t count, bool six) {
  Staff s;
  s.top = lines[chain[from]].y;
  s.bottom = lines[chain[from + count - 1]].y;
  s.left = lines[chain[from]].x0;
  s.right = lines[chain[from]].x1;
  for (std::size_t k = from; k < from + count; ++k) {
    s.left = std::min(s.left, lines[chain[k]].x0);
    s.right = std::max(s.right, lines[chain[k]].x1);
  }
  // Six lines enclose five spaces and five lines enclose four.
  s.spacing = six ? (s.bottom - s.top) / 5 : (s.bottom - s.top) * 0.25f;
  s.lines = six ? 6 : 5;
  return s;
}

// A text line built from runs.
struct Line {
  // Size is that of the largest run joined so far; it scales the distances at which further runs
  // may join.
  std::string text;
  NormRect rect;
  float size = 0;
  float cx() const { return (rect.left + rect.right) / 2; }
  float cy() const { return (rect.top + rect.bottom) / 2; }
};

bool blank(std::string_view s) {
  for (char32_t c : unicode::code_points(s))
    if (!unicode::is_white_space(c)) return false;
  return true;
}

std::string trim_end(std::string_view s) {
  auto cps = unicode::code_points(s);
  while (!cps.empty() && unicode::is_white_space(cps.back())) cps.pop_back();
  std::string out;
  for (char32_t c : cps) base::append_utf8(out, c);
  return out;
}

std::string trim_start(std::string_view s) {
  auto cps = unicode::code_points(s);
  std::size_t b = 0;
  while (b < cps.size() && unicode::is_white_space(cps[b])) ++b;
  std::string out;
  for (std::size_t i = b; i < cps.size(); ++i) base::append_utf8(out, cps[i]);
  return out;
}

// A space is written only before a second or later word, so white space at either end disappears
// and any run of it inside becomes one space.
std::string single_spaced(std::string_view s) {
  std::string out, word;
  for (char32_t c : unicode::code_points(s)) {
    if (unicode::is_white_space(c)) {
      if (!word.empty()) {
        if (!out.empty()) out += ' ';
        out += word;
        word.clear();
      }
    } else {
      base::append_utf8(word, c);
    }
  }
  if (!word.empty()) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

// Joins runs into lines from left to right. The sort by left edge means a run can only extend a
// line to the right. With size 0.02, a run joins when the centres differ by less than 0.01 in
// height and the gap is under 0.03; otherwise it starts a line of its own.
std::vector<Line> text_lines(const PagePrimitives& page) {
  std::vector<const TextRun*> runs;
  for (const auto& t : page.texts)
    if (!blank(t.text)) runs.push_back(&t);
  std::stable_sort(runs.begin(), runs.end(),
                   [](const TextRun* a, const TextRun* b) { return total_less(a->rect.left, b->rect.left); });
  std::vector<Line> lines;
  for (const TextRun* r : runs) {
    const float rcy = (r->rect.top + r->rect.bottom) / 2;
    bool joined = false;
    for (auto& l : lines) {
      const float s = std::max(l.size, r->size);
      if (std::fabs(l.cy() - rcy) < 0.5f * s && r->rect.left - l.rect.right < 1.5f * s && l.rect.left <= r->rect.left) {
        std::string text = trim_end(l.text);
        // White space at the seam is dropped first, so the measured gap alone decides whether the
        // two parts are separate words: at size 0.02 a gap over 0.0024 gives a space.
        if (r->rect.left - l.rect.right > 0.12f * s) text += ' ';
        text += trim_start(r->text);
        l.text = std::move(text);
        l.rect = NormRect{std::min(l.rect.left, r->rect.left), std::min(l.rect.top, r->rect.top),
                          std::max(l.rect.right, r->rect.right), std::max(l.rect.bottom, r->rect.bottom)};
        l.size = s;
        joined = true;
        break;
      }
    }
    if (!joined) lines.push_back(Line{r->text, r->rect, r->size});
  }
  for (auto& l : lines) l.text = single_spaced(l.text);
  return lines;
}

bool is_word_char(char32_t c) { return c == U'_' || unicode::is_alphanumeric(c); }

// The character before byte `at` (which starts a character), or none at the start.
std::optional<char32_t> char_before(std::string_view s, std::size_t at) {
  if (at == 0) return std::nullopt;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the byte that starts the character, so
  // a letter such as "é" is read whole.
  std::size_t b = at - 1;
  while (b > 0 && (static_cast<unsigned char>(s[b]) & 0xC0) == 0x80) --b;
  auto cps = unicode::code_points(s.substr(b, at - b));
  return cps.empty() ? std::nullopt : std::optional<char32_t>(cps.back());
}

std::optional<char32_t> char_at(std::string_view s, std::size_t at) {
  if (at >= s.size()) return std::nullopt;
  std::size_t e = at + 1;
  while (e < s.size() && (static_cast<unsigned char>(s[e]) & 0xC0) == 0x80) ++e;
  auto cps = unicode::code_points(s.substr(at, e - at));
  return cps.empty() ? std::nullopt : std::optional<char32_t>(cps.front());
}

// The tempo expression's parts. RE2's word boundary is ASCII only, so the words are matched
// anchored at each start that follows no Unicode word character, and "rit" checks its end the
// same way; white space and digits are spelled as Unicode classes.
struct TempoExpression {
  // Most of these are word beginnings with no check of the end: "allegr" takes both Allegro and
  // Allegretto.
  RE2 words{
      "(?i)(?:allegr|andant|adagi|moderat|prest|larg|lent|vivac|grave|tempo|ritard|rall|accel|maestoso|"
      "mosso|meno|più|piu|con moto|rit\\.)"};
  RE2 rit{"(?i)rit"};
  // These need no word start. The equals sign must be followed by at least two digits, so "= 96"
  // counts as a tempo and "= 4" does not.
  RE2 anywhere{"(?:\u2669|\U0001D158\U0001D165|=[\\t\\n\\v\\f\\r\\x{1c}-\\x{1f}\\x{85}\\p{Z}]*\\p{Nd}{2,3})"};
};

// The expressions are compiled once, on the first call; the language makes that initialization
// thread-safe, and matching with a const RE2 may run on several threads at once.
const TempoExpression& tempo_expression() {
  static const TempoExpression e;
  return e;
}

}  // namespace

bool tempo_matches(std::string_view text) {
  const auto& e = tempo_expression();
  const re2::StringPiece all(text.data(), text.size());
  if (RE2::PartialMatch(all, e.anywhere)) return true;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Only bytes that start a character are tried, since a match begun inside one would test the
    // wrong neighbour.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    const auto before = char_before(text, at);
    if (before && is_word_char(*before)) continue;
    re2::StringPiece m;
    // The whole text is passed with a start offset, so the match is anchored at `at` without
    // copying the rest.
    if (e.words.Match(all, at, text.size(), RE2::ANCHOR_START, &m, 1)) return true;
    if (e.rit.Match(all, at, text.size(), RE2::ANCHOR_START, &m, 1)) {
      // "rit" alone or before a comma counts, while "ritual" does not, because a word character
      // follows.
      const auto after = char_at(text, at + m.size());
      if (!after || !is_word_char(*after)) return true;
    }
  }
  return false;
}

std::optional<MarkingKind> classify_marking(std::string_view raw, bool boxed, float size, float body_size) {
  const std::string text = edit::trimmed(raw);
  if (text.empty()) return std::nullopt;
  // Tempo is tested before the box and the length, so a framed "Allegro" is still a tempo and not
  // a rehearsal mark.
  if (tempo_matches(text)) return MarkingKind::tempo;
  const std::u32string cps = unicode::code_points(text);
  const std::size_t n = cps.size();
  if (boxed) return n < 5 ? MarkingKind::rehearsal : MarkingKind::other;
  if (n >= 5) return MarkingKind::other;
  // With a body size of 10, text of size 15 is large and text of size 12 is not. A body size of
  // zero makes nothing large.
  const bool large = body_size > 0 && size >= 1.4f * body_size;
  // Short unframed numbers are told apart by size alone: "12" at body size is a measure number,
  // and clearly larger it is a rehearsal mark.
  if (std::all_of(cps.begin(), cps.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; }))
    return large ? MarkingKind::rehearsal : MarkingKind::measure_number;
  if (!large || n > 3) return MarkingKind::other;
  const bool upper_first = (cps[0] >= U'A' && cps[0] <= U'Z') || unicode::is_uppercase(cps[0]);
  const bool letters = std::all_of(cps.begin(), cps.end(), [](char32_t c) {
    return (c < 128 && std::isalnum(int(c))) || unicode::is_alphabetic(c) || unicode::is_numeric(c);
  });
  return upper_first && letters ? MarkingKind::rehearsal : MarkingKind::other;
}

// For an even count this gives the upper of the two middle values, so the result is always one of
// the inputs: 1, 2, 3, 4 gives 3. The list is taken by value, so sorting leaves the caller's order
// alone.
std::optional<float> median(std::vector<float> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end(), total_less);
  return values[values.size() / 2];
}

PagePrimitives on_page(const PagePrimitives& page) {
  PagePrimitives out;
  for (auto l : page.hlines) {
    // Written as a negated range so that a NaN position is dropped too.
    if (!(l.y >= 0 && l.y <= 1)) continue;
    l.x0 = std::max(l.x0, 0.0f);
    l.x1 = std::min(l.x1, 1.0f);
    // Clipping leaves a line that lay wholly beside the page with no length, and it goes here.
    if (l.x1 > l.x0) out.hlines.push_back(l);
  }
  for (auto l : page.vlines) {
    if (!(l.x >= 0 && l.x <= 1)) continue;
    l.y0 = std::max(l.y0, 0.0f);
    l.y1 = std::min(l.y1, 1.0f);
    if (l.y1 > l.y0) out.vlines.push_back(l);
  }
  for (const auto& b : page.brace_boxes)
    if (overlaps_page(b)) out.brace_boxes.push_back(b);
  for (const auto& b : page.frame_boxes)
    if (overlaps_page(b)) out.frame_boxes.push_back(b);
  for (const auto& t : page.texts)
    if (overlaps_page(t.rect)) out.texts.push_back(t);
  for (const auto& m : page.marks)
    if (overlaps_page(m)) out.marks.push_back(m);
  out.page_size = page.page_size;
  return out;
}

// Joins the pieces of broken horizontal lines and returns the long ones sorted by y, then x. Lines
// within 0.35 points of the first line of a run count as one height; measuring from the first
// keeps a row of close lines from drifting into one. Pieces on that height join across gaps of up
// to 3 points, and the result keeps the y of its leftmost piece.
std::vector<HLine> merge_lines(const std::vector<HLine>& lines, std::pair<float, float> page_size) {
  const float pv = 1.0f / std::max(page_size.second, 1.0f), ph = 1.0f / std::max(page_size.first, 1.0f);
  std::vector<HLine> segs;
  for (const auto& l : lines)
    if (l.x1 > l.x0) segs.push_back(l);
  std::stable_sort(segs.begin(), segs.end(), [](const HLine& a, const HLine& b) { return total_less(a.y, b.y); });
  std::vector<HLine> pieces;
  for (std::size_t i = 0; i < segs.size();) {
    std::size_t j = i + 1;
    while (j < segs.size() && segs[j].y - segs[i].y <= 0.35f * pv) ++j;
    std::vector<HLine> run(segs.begin() + std::ptrdiff_t(i), segs.begin() + std::ptrdiff_t(j));
    std::stable_sort(run.begin(), run.end(), [](const HLine& a, const HLine& b) { return total_less(a.x0, b.x0); });
    HLine cur = run[0];
    for (std::size_t k = 1; k < run.size(); ++k) {
      if (run[k].x0 <= cur.x1 + 3 * ph) {
        cur.x1 = std::max(cur.x1, run[k].x1);
      } else {
        pieces.push_back(cur);
        cur = run[k];
      }
    }
    pieces.push_back(cur);
    i = j;
  }
  // The pieces of one run were ordered by x, so they are sorted again; the staff search stops
  // early on the assumption that y ascends.
  std::stable_sort(pieces.begin(), pieces.end(), [](const HLine& a, const HLine& b) {
    if (total_less(a.y, b.y)) return true;
    if (total_less(b.y, a.y)) return false;
    return total_less(a.x0, b.x0);
  });
  // Short lines go only after the joining, so a staff line drawn in many small segments survives.
  std::erase_if(pieces, [](const HLine& l) { return l.x1 - l.x0 < 0.12f; });
  return pieces;
}

std::vector<Staff> find_staves(const PagePrimitives& raw) {
  // Callers pass pages both clipped and unclipped; clipping a second time changes nothing.
  const PagePrimitives page = on_page(raw);
  const float pv = point_v(page);
  const std::vector<HLine> L = merge_lines(page.hlines, page.page_size);
  const std::size_t n = L.size();
  std::vector<bool> used(n, false);
  std::vector<Staff> staves;
  std::vector<std::size_t> singles;
  for (std::size_t i = 0; i < n; ++i) {
    if (used[i]) continue;
    std::vector<std::size_t> candidates;
    // A second staff line must lie 1.5 to 14 points below the first and run beside it. That
    // distance becomes the spacing the rest of the chain has to keep.
    for (std::size_t j = i + 1; j < n && L[j].y - L[i].y <= 14 * pv; ++j)
      if (!used[j] && L[j].y - L[i].y >= 1.5f * pv && overlaps_enough(L[i], L[j])) candidates.push_back(j);
    std::vector<std::size_t> best{i};
    for (std::size_t j : candidates) {
      // Candidates come nearest first, so the narrowest spacing that yields five lines wins and
      // wider ones are not tried.
      if (best.size() >= 5) break;
      std::vector<std::size_t> chain{i, j};
      const float d = L[j].y - L[i].y;
      // Follows the spacing downwards with 15 percent of play, measured from the last line taken
      // so that small errors do not add up. At a spacing of 6 points the next line must lie 5.1 to
      // 6.9 points below; a line nearer than that is passed over, and one farther off ends the
      // chain.
      for (std::size_t k = j + 1; k < n; ++k) {
        const float gap = L[k].y - L[chain.back()].y;
        if (gap > 1.15f * d) break;
        if (used[k] || std::fabs(gap - d) > 0.15f * d || !overlaps_enough(L[k], L[chain.back()])) continue;
        chain.push_back(k);
      }
      if (chain.size() > best.size()) best = std::move(chain);
    }
    if (best.size() >= 5)
      for (std::size_t k : best) used[k] = true;
    used[i] = true;
    // Exactly six lines make one six-line staff. Longer chains come from evenly stacked staves and
    // are cut into fives, so ten lines give two staves.
    if (best.size() == 6) {
      staves.push_back(staff_of(L, best, 0, 6, true));
    } else if (best.size() >= 5) {
      for (std::size_t from = 0; from + 5 <= best.size(); from += 5)
        staves.push_back(staff_of(L, best, from, 5, false));
    } else if (candidates.empty()) {
      // A line with no free parallel line close below may be a one-line staff; that is settled
      // once the real staves are known.
      singles.push_back(i);
    }
  }
  std::vector<float> spacings;
  for (const auto& s : staves) spacings.push_back(s.spacing);
  // A single line has no spacing of its own, so it borrows the page's median, or 6 points when no
  // other staff was found.
  const float space = median(spacings).value_or(6 * pv);
  std::vector<Staff> all = staves;
  for (std::size_t i : singles) {
    const HLine& l = L[i];
    // A single line within one and a half spaces of a staff that it overlaps sideways belongs to
    // that staff's surroundings and is not a staff itself.
    bool near = false;
    for (const auto& s : staves)
      if (s.top - 1.5f * s.spacing < l.y && l.y < s.bottom + 1.5f * s.spacing && l.x1 > s.left && l.x0 < s.right) {
        near = true;
        break;
      }
    if (!near) all.push_back(Staff{l.y, l.y, l.x0, l.x1, space, 1});
  }
  std::stable_sort(all.begin(), all.end(), [](const Staff& a, const Staff& b) { return total_less(a.top, b.top); });
  return all;
}

// Splits the staves, which must be sorted from top to bottom, into systems: a staff joins the one
// above when a single vertical line reaches from one to the other. Broken vertical lines are
// joined first, since their pieces would not span the gap alone.
std::vector<std::vector<Staff>> find_systems(const PagePrimitives& page, const std::vector<Staff>& staves) {
  const float pv = point_v(page), ph = point_h(page);
  std::vector<VLine> vs;
  for (auto v : page.vlines) {
    if (v.y1 < v.y0) std::swap(v.y0, v.y1);
    vs.push_back(v);
  }
  std::stable_sort(vs.begin(), vs.end(), [](const VLine& a, const VLine& b) {
    if (total_less(a.x, b.x)) return true;
    if (total_less(b.x, a.x)) return false;
    return total_less(a.y0, b.y0);
  });
  std::vector<VLine> merged;
  for (const auto& v : vs) {
    bool done = false;
    // Searched from the right, because x ascends: the first line more than half a point to the
    // left ends the search.
    for (std::size_t k = merged.size(); k-- > 0;) {
      VLine& m = merged[k];
      if (v.x - m.x > 0.5f * ph) break;
      if (v.y0 <= m.y1 + pv && m.y0 - pv <= v.y1) {
        m.y0 = std::min(m.y0, v.y0);
        m.y1 = std::max(m.y1, v.y1);
        done = true;
        break;
      }
    }
    if (!done) merged.push_back(v);
  }
  std::vector<std::vector<Staff>> systems;
  for (std::size_t i = 0; i < staves.size(); ++i) {
    if (i > 0) {
      const Staff &p = staves[i - 1], &c = staves[i];
      const float h = 0.5f * std::max({p.spacing, c.spacing, pv});
      // The range reaches further to the left, where a joining line may stand outside the staves:
      // staves over 0.10 to 0.95 accept lines from 0.07 to 0.955.
      const float lo = std::min(p.left, c.left) - 0.03f, hi = std::max(p.right, c.right) + 0.005f;
      const bool joined = std::any_of(merged.begin(), merged.end(), [&](const VLine& m) {
        return m.x >= lo && m.x <= hi && m.y0 <= p.bottom + h && m.y1 >= c.top - h;
      });
      if (joined) {
        systems.back().push_back(c);
        continue;
      }
    }
    systems.push_back({staves[i]});
  }
  std::vector<std::vector<Staff>> out;
  for (auto& sys : systems) {
    std::vector<float> lefts, rights;
    for (const auto& s : sys)
      if (s.lines >= 2) {
        lefts.push_back(s.left);
        rights.push_back(s.right);
      }
    // A group made only of single lines is not a system.
    if (lefts.empty()) continue;
    // A single line stays only if both its ends lie within 0.02 of the median staff ends. Staves
    // of two or more lines always stay, so no returned system is empty, and detect_page may take
    // its first and last staff unchecked.
    const float ml = *median(lefts), mr = *median(rights);
    std::vector<Staff> kept;
    for (const auto& s : sys)
      if (s.lines >= 2 || (std::fabs(s.left - ml) <= 0.02f && std::fabs(s.right - mr) <= 0.02f)) kept.push_back(s);
    out.push_back(std::move(kept));
  }
  return out;
}

namespace {

// Where to cut between two bands: inside the widest stretch of the gap [lo, hi] that crosses the
// fewest marks standing between `left` and `right` (stems, beams, heads, dynamics, words), at the
// middle of the gap when that stretch holds it, else at the stretch's own middle. A cut through
// the middle of a gap the marks of one staff reach into leaves stubs of that staff's stems and
// halves of its dynamics at the edge of the other band.
float clearest_row(const PagePrimitives& page, float lo, float hi, float left, float right) {
  const float mid = (lo + hi) / 2;
  // Groups that touch or overlap leave no gap to search.
  if (!(hi > lo)) return mid;
  std::vector<std::pair<float, float>> spans;  // top, bottom of every mark reaching into the gap
  auto take = [&](float l, float r, float t, float b) {
    if (r < left || l > right || !(b > lo) || !(t < hi)) return;
    spans.emplace_back(t, b);
  };
  // A barline through the whole gap adds one to the count of every row and so does not sway the
  // choice.
  for (const auto& v : page.vlines) take(v.x, v.x, v.y0, v.y1);
  for (const auto& t : page.texts) take(t.rect.left, t.rect.right, t.rect.top, t.rect.bottom);
  for (const auto& m : page.marks) take(m.left, m.right, m.top, m.bottom);
  if (spans.empty()) return mid;
  std::vector<float> edges{lo, hi};
  for (const auto& [t, b] : spans) {
    if (t > lo && t < hi) edges.push_back(t);
    if (b > lo && b < hi) edges.push_back(b);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  auto crossing = [&](float y) {
    std::size_t n = 0;
    for (const auto& [t, b] : spans) n += t < y && y < b;
    return n;
  };
  // Between two neighbouring edges every row crosses the same marks: stretches of equal count
  // that follow each other are one stretch.
  struct Stretch {
    float top, bottom;
    std::size_t cost;
  };
  std::vector<Stretch> stretches;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    // The count is constant between two neighbouring edges, so the middle row stands for the whole
    // stretch.
    const std::size_t cost = crossing((edges[i] + edges[i + 1]) / 2);
    if (!stretches.empty() && stretches.back().cost == cost)
      stretches.back().bottom = edges[i + 1];
    else
      stretches.push_back({edges[i], edges[i + 1], cost});
  }
  if (stretches.empty()) return mid;
  const Stretch* best = &stretches.front();
  for (const Stretch& st : stretches) {
    const bool fewer = st.cost < best->cost;
    const bool wider = st.cost == best->cost && st.bottom - st.top > best->bottom - best->top;
    if (fewer || wider) best = &st;
  }
  // In a gap from 0.40 to 0.50 with one mark reaching down to 0.46, the stretch below the mark is
  // crossed by nothing. The middle, 0.45, lies outside it, so the cut goes to 0.48.
  if (best->top <= mid && mid <= best->bottom) return mid;
  return (best->top + best->bottom) / 2;
}

}  // namespace

std::vector<DetectedSystem> detect_page(const PagePrimitives& raw) {
  const PagePrimitives page = on_page(raw);
  const std::vector<Staff> staves = find_staves(page);
  const auto systems = find_systems(page, staves);
  const std::vector<Line> lines = text_lines(page);
  std::vector<float> sizes;
  for (const auto& l : lines) sizes.push_back(l.size);
  // The median line size stands for the page's body text; a marking counts as large against it.
  const float body = median(sizes).value_or(0.0f);
  std::vector<DetectedSystem> out;
  // Bottom of the previous system, which the next one's first band and header strip may not reach
  // above.
  float prev = 0;
  for (const auto& st : systems) {
    DetectedSystem d;
    d.staves = st;
    std::vector<float> spacings;
    for (const auto& s : st) spacings.push_back(s.spacing);
    const float sp = median(spacings).value_or(0.01f);
    float left = st[0].left, right = st[0].right;
    for (const auto& s : st) {
      left = std::min(left, s.left);
      right = std::max(right, s.right);
    }
    const float top = st.front().top, bottom = st.back().bottom;
    // Names left of the system, filed by staff or by the gap below a staff.
    std::vector<std::vector<const Line*>> labels(st.size()), gaps(st.size());
    // Moves left with the names found, so that the system's bounds take them in.
    float name_left = left;
    for (const auto& l : lines) {
      const float cy = l.cy();
      if (!(l.cx() < left && l.rect.left < left - 0.01f && top - 2 * sp <= cy && cy <= bottom + 2 * sp)) continue;
      name_left = std::min(name_left, l.rect.left);
      bool filed = false;
      // The first staff whose height, widened by three quarters of a space, holds the text's
      // centre takes the name; a name between two staves is filed under the upper one's gap.
      for (std::size_t k = 0; k < st.size() && !filed; ++k)
        if (st[k].top - 0.75f * st[k].spacing <= cy && cy <= st[k].bottom + 0.75f * st[k].spacing) {
          labels[k].push_back(&l);
          filed = true;
        }
      if (!filed && st.size() >= 2)
        for (std::size_t k = 0; k + 1 < st.size(); ++k)
          if (st[k].bottom < cy && cy < st[k + 1].top) {
            gaps[k].push_back(&l);
            break;
          }
    }
    std::vector<score_reader::Rect> braces;
    for (const auto& b : page.brace_boxes)
      if (b.right <= left + 0.005f && b.left >= left - 0.1f) braces.push_back({b.left, b.top, b.right, b.bottom});
    const std::size_t n = st.size();
    for (std::size_t i = 0; i < n;) {
      std::size_t size = 1;
      auto label_count = [&](std::size_t a, std::size_t b) {
        std::size_t c = 0;
        for (std::size_t k = a; k < b; ++k) c += labels[k].size();
        return c;
      };
      // A name between two unlabelled staves makes them a pair even without a brace. Otherwise a
      // brace decides, with three staves tried before two so that a group of three is not cut
      // short. Two labels inside the brace mean separate instruments and prevent the grouping.
      if (i + 1 < n && !gaps[i].empty() && labels[i].empty() && labels[i + 1].empty())
        size = 2;
      else if (i + 2 < n && label_count(i, i + 3) < 2 &&
               score_reader::staff_groups::braced(braces, st[i].top, st[i + 2].bottom, sp))
        size = 3;
      else if (i + 1 < n && label_count(i, i + 2) < 2 &&
               score_reader::staff_groups::braced(braces, st[i].top, st[i + 1].bottom, sp))
        size = 2;
      DetectedGroup g;
      g.first = i;
      g.end = i + size;
      std::vector<const Line*> texts;
      // The bound keeps out staves beyond the group. The gap below the group's last staff does
      // count, so a name there goes to the upper group.
      auto take = [&](const std::vector<std::vector<const Line*>>& from, std::size_t k) {
        if (k < g.end) texts.insert(texts.end(), from[k].begin(), from[k].end());
      };
      take(labels, i);
      take(gaps, i);
      take(labels, i + 1);
      take(gaps, i + 1);
      take(labels, i + 2);
      // Reading order, so that a name set on two lines, "Clarinet" above "in A", becomes "Clarinet
      // in A".
      std::stable_sort(texts.begin(), texts.end(), [](const Line* a, const Line* b) {
        if (total_less(a->rect.top, b->rect.top)) return true;
        if (total_less(b->rect.top, a->rect.top)) return false;
        return total_less(a->rect.left, b->rect.left);
      });
      std::string name;
      for (const Line* t : texts) {
        auto part = edit::trimmed(t->text);
        if (part.empty()) continue;
        if (!name.empty()) name += ' ';
        name += part;
      }
      if (!name.empty()) g.name = std::move(name);
      d.groups.push_back(std::move(g));
      i += size;
    }
    // Bands: the groups' extents, padded by half the median gap between them.
    std::vector<std::pair<float, float>> ext;
    for (const auto& g : d.groups) ext.emplace_back(st[g.first].top, st[g.end - 1].bottom);
    std::vector<float> gap_list;
    for (std::size_t k = 0; k + 1 < ext.size(); ++k) gap_list.push_back(ext[k + 1].first - ext[k].second);
    // A lone group has no gap to measure and gets three spaces. The outer margin stops at four:
    // with a space of 0.006 and a median gap of 0.06, half the gap is 0.03 and the margin 0.024.
    const float pad = ext.size() == 1 ? 3 * sp : 0.5f * median(gap_list).value_or(0.0f);
    const float margin = std::min(pad, 4 * sp);
    std::vector<float> cuts;
    for (std::size_t k = 0; k + 1 < ext.size(); ++k)
      cuts.push_back(clearest_row(page, ext[k].second, ext[k + 1].first, left, right));
    for (std::size_t k = 0; k < ext.size(); ++k) {
      // Neighbouring bands share a cut, so they meet without gap or overlap.
      const float t = k == 0 ? std::max(ext[0].first - margin, prev) : cuts[k - 1];
      const float b = k + 1 == ext.size() ? std::min(ext[k].second + margin, 1.0f) : cuts[k];
      d.bands.emplace_back(t, b);
    }
    d.bounds = NormRect{std::max(std::min(left, name_left) - 0.005f, 0.0f), d.bands.front().first,
                        std::min(right + 0.005f, 1.0f), d.bands.back().second};
    // From 8 spaces above the first staff line (not above the band's padding) to just above it.
    const float strip_top = std::max({top - 8 * sp, prev, 0.0f});
    const float strip_bottom = top - 0.25f * sp;
    // A strip less than one space high, as under a close system above, gives no header and so no
    // markings.
    if (strip_bottom - strip_top >= sp) d.header = NormRect{d.bounds.left, strip_top, d.bounds.right, strip_bottom};
    if (d.header && !lines.empty()) {
      for (const auto& l : lines) {
        const float cx = l.cx(), cy = l.cy();
        if (!(d.bounds.left <= cx && cx <= d.bounds.right && strip_top <= cy && cy <= strip_bottom)) continue;
        const bool boxed = std::any_of(page.frame_boxes.begin(), page.frame_boxes.end(), [&](const NormRect& f) {
          return f.left <= cx && cx <= f.right && f.top <= cy && cy <= f.bottom;
        });
        if (auto kind = classify_marking(l.text, boxed, l.size, body))
          d.markings.push_back(Marking{*kind, l.rect, l.text});
      }
    }
    prev = d.bounds.bottom;
    out.push_back(std::move(d));
  }
  return out;
}

// Adds an instrument and returns its id rather than a pointer, since a later push may move the
// list's elements. A nameless one is numbered by its place in the list: the third becomes "Staff
// 3".
uint16_t new_instrument(std::vector<Instrument>& instruments, const std::optional<std::string>& name,
                        std::size_t staves) {
  Instrument i;
  i.id = edit::next_id(instruments);
  i.name = name ? *name : "Staff " + std::to_string(instruments.size() + 1);
  i.staves = uint8_t(std::min<std::size_t>(staves, 255));
  instruments.push_back(std::move(i));
  return instruments.back().id;
}

namespace {

// The grouping of an earlier system, with sizes and ids in step, reused for a later unnamed system
// with the same number of staves.
struct Layout {
  std::size_t staves = 0;
  std::vector<std::size_t> sizes;
  std::vector<uint16_t> ids;
};

Instrument* by_id(std::vector<Instrument>& list, uint16_t id) {
  for (auto& i : list)
    if (i.id == id) return &i;
  return nullptr;
}

}  // namespace

ScoreMap build_map(uint32_t page_count, const std::vector<std::pair<uint32_t, std::vector<DetectedSystem>>>& pages) {
  ScoreMap map;
  map.version = 1;
  map.page_count = page_count;
  // Every page gets an entry, even one on which no system was found.
  for (uint32_t i = 0; i < page_count; ++i) map.pages.push_back(PageMap{i, {}});
  std::vector<Layout> layouts;
  namespace sg = score_reader::staff_groups;
  for (const auto& [index, systems] : pages) {
    std::vector<SystemMap> out;
    for (const DetectedSystem& d : systems) {
      std::vector<std::size_t> sizes;
      for (const auto& g : d.groups) sizes.push_back(g.end - g.first);
      std::vector<uint16_t> ids;
      std::vector<std::size_t> matched = sizes;
      bool review = false;
      const bool named =
          std::any_of(d.groups.begin(), d.groups.end(), [](const DetectedGroup& g) { return g.name.has_value(); });
      if (named) {
        for (const auto& g : d.groups) {
          const std::size_t gs = g.end - g.first;
          // An instrument is used once per system. Two groups both named "Violin" thus become two
          // instruments, and the next system's two match them again in the same order.
          auto unused = [&](uint16_t id) { return std::find(ids.begin(), ids.end(), id) == ids.end(); };
          uint16_t id = 0;
          if (!g.name) {
            // A nameless group among named ones cannot be tied to a known instrument, so it gets a
            // new one and the system is marked for review.
            id = new_instrument(map.instruments, std::nullopt, gs);
            review = true;
          } else {
            const Instrument* found = nullptr;
            for (const auto& i : map.instruments)
              if (unused(i.id) && (sg::same_name(i.name, *g.name) || sg::same_name(i.abbrev, *g.name))) {
                found = &i;
                break;
              }
            if (!found)
              for (auto& i : map.instruments)
                if (unused(i.id) && sg::abbreviation_matches(*g.name, i.name)) {
                  // The first abbreviation seen is kept, so later systems can match it directly by
                  // the same-name test.
                  if (i.abbrev.empty()) i.abbrev = *g.name;
                  found = &i;
                  break;
                }
            id = found ? found->id : new_instrument(map.instruments, g.name, gs);
          }
          // Looked up afresh, as adding an instrument may have moved the list.
          auto* inst = by_id(map.instruments, id);
          inst->staves = uint8_t(std::max<std::size_t>(inst->staves, std::min<std::size_t>(gs, 255)));
          ids.push_back(id);
        }
      } else {
        const Layout* found = nullptr;
        // The latest layout with this staff count wins, so a change of scoring carries on from
        // where it appeared.
        for (auto it = layouts.rbegin(); it != layouts.rend(); ++it)
          if (it->staves == d.staves.size()) {
            found = &*it;
            break;
          }
        if (found) {
          ids = found->ids;
          matched = found->sizes;
        } else if (!map.instruments.empty()) {
          // With no layout to follow, groups take the instruments in list order, and surplus
          // groups get new ones. This is a guess, hence the review mark.
          for (std::size_t k = 0; k < d.groups.size(); ++k)
            ids.push_back(k < map.instruments.size() ? map.instruments[k].id
                                                     : new_instrument(map.instruments, std::nullopt, sizes[k]));
          review = true;
        } else {
          for (std::size_t k = 0; k < d.groups.size(); ++k)
            ids.push_back(new_instrument(map.instruments, std::nullopt, sizes[k]));
        }
      }
      // Systems marked for review are not remembered, so a guess does not spread to later ones.
      if (!review) layouts.push_back(Layout{d.staves.size(), matched, ids});
      SystemMap s;
      s.bounds = d.bounds;
      s.header = d.header;
      if (matched == sizes) {
        for (std::size_t k = 0; k < std::min(ids.size(), d.bands.size()); ++k)
          s.bands.push_back(Band{ids[k], d.bands[k].first, d.bands[k].second});
      } else {
        // The remembered grouping differs from the detected one, so the detected bands do not fit
        // and new ones are cut from the staves. For groups of 1 and 2 with the first staff ending
        // at 0.23 and the second starting at 0.30, the cut falls at 0.265 and the last band runs
        // to the system's bottom.
        const std::size_t count = std::min(ids.size(), matched.size());
        std::size_t start = 0;
        float top = d.bounds.top;
        for (std::size_t k = 0; k < count; ++k) {
          const std::size_t e = start + matched[k];
          float bottom = d.bounds.bottom;
          if (k + 1 < count && e < d.staves.size() && e > 0) bottom = (d.staves[e - 1].bottom + d.staves[e].top) / 2;
          s.bands.push_back(Band{ids[k], top, bottom});
          top = bottom;
          start = e;
        }
      }
      s.markings = d.markings;
      s.needs_review = review;
      out.push_back(std::move(s));
    }
    if (auto* p = map.page(index))
      p->systems = std::move(out);
    else
      map.pages.push_back(PageMap{index, std::move(out)});
  }
  // Pages appended past the prepared ones may stand out of order.
  std::stable_sort(map.pages.begin(), map.pages.end(),
                   [](const PageMap& a, const PageMap& b) { return a.index < b.index; });
  return map;
}

}  // namespace shared::score_map::detect
