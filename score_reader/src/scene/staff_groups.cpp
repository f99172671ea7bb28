/*
 * Gathers the text printed left of a staff into a staff name, compares such names in full and
 * abbreviated form, and sorts adjacent staves into groups by their braces. A name search keeps the
 * runs whose middle falls in a vertical band, adds accidental glyphs level with them, then orders
 * the pieces into lines and words. Comparison works on the lower-case words that tokens makes of
 * both names. Brace boxes can be filtered or assembled from halves, and brace_groups walks the
 * staves in order against the boxes it is given. No state is kept between calls.
 */
#include "score_reader/src/scene/staff_groups.hpp"
#include "score_reader/src/scene/text.hpp"
#include "score_reader/src/symbols/classify.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace score_reader::staff_groups {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && blank(s[i])) ++i;
    std::size_t j = i;
    while (j < s.size() && !blank(s[j])) ++j;
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// ASCII goes through isalpha, the rest by coarse ranges that leave out the multiplication and
// division signs. The flat sign, U+266D, lies in none of them, so an accidental alone does not
// make a name.
bool letter(char32_t c) {
  if (c < 0x80) return std::isalpha(int(c)) != 0;
  return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
         (c >= 0x370 && c <= 0x1FFF && !(c >= 0x2B0 && c <= 0x36F)) || (c >= 0x3040 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7AF);
}

bool has_letter(std::string_view s) {
  for (auto [c, at] : scene_text::characters(s))
    if (letter(c)) return true;
  return false;
}

// Expects lower case: "iv" gives 4 and "+2" gives 2, while "vii" is beyond the table and stays an
// ordinary word. A lone "i" or "v" counts as a number.
std::optional<uint64_t> numeral(const std::string& t) {
  static const char* roman[] = {"i", "ii", "iii", "iv", "v", "vi"};
  for (int k = 0; k < 6; ++k)
    if (t == roman[k]) return uint64_t(k + 1);
  return scene_text::decimal(t, 0xFFFFFFFFull, true);
}

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string_view> chars_of(std::string_view s) {
  std::vector<std::string_view> out;
  const auto cs = scene_text::characters(s);
  for (std::size_t k = 0; k < cs.size(); ++k)
    out.push_back(s.substr(cs[k].second, (k + 1 < cs.size() ? cs[k + 1].second : s.size()) - cs[k].second));
  return out;
}

bool word_matches(const std::string& shorter, const std::string& full) {
  // Without a c, "vl" would match "violoncello" as a subsequence.
  if (full == "violoncello" && shorter != "violoncello" && shorter.find('c') == std::string::npos) return false;
  auto a = chars_of(shorter), b = chars_of(full);
  if (a.empty() || b.empty() || a[0] != b[0]) return false;
  // The first characters must be equal; the others only need to occur in the same order, so "vla"
  // matches "viola" through v, l, a.
  std::size_t at = 1;
  for (std::size_t k = 1; k < a.size(); ++k) {
    while (at < b.size() && b[at] != a[k]) ++at;
    if (at == b.size()) return false;
    ++at;
  }
  return true;
}

}  // namespace

namespace {

// The name printed left of a staff, its text's middle between `top` and `bottom` (points).
std::optional<std::string> name_in_band(const primitives::PagePrimitives& page, const layout::StaffPt& staff,
                                        float top, float bottom, float width, float height) {
  const auto beside = [&](const primitives::TextRun& t) {
    const float mid = (t.top + t.bottom) / 2 * height;
    return t.right * width <= staff.left + 0.5f * staff.space && top < mid && mid < bottom;
  };
  std::vector<const primitives::TextRun*> runs;
  for (const auto& t : page.texts)
    if (beside(t)) runs.push_back(&t);
  // A name such as "Clarinet in B♭" may draw its accidental from the music font: the glyph is
  // read as the character it stands for, where it stands level with a word of the name.
  std::vector<primitives::TextRun> signs;
  for (const auto& g : page.glyphs) {
    // Where the glyph stands is known before what it is: only the few beside the staff are
    // classified.
    primitives::TextRun t{"", g.x, g.y - g.size * 0.7f, g.x + g.width, g.y, g.size};
    if (!beside(t)) continue;
    const symbols::Symbol sym = symbols::classify_glyph(g);
    if (sym.kind() != symbols::SymbolKind::Accidental) continue;
    const char* text = nullptr;
    switch (sym.accidental_kind()) {
      case symbols::Accidental::Flat: text = "\xE2\x99\xAD"; break;     // ♭
      case symbols::Accidental::Sharp: text = "\xE2\x99\xAF"; break;    // ♯
      case symbols::Accidental::Natural: text = "\xE2\x99\xAE"; break;  // ♮
      default: break;
    }
    if (!text) continue;
    t.text = text;
    // Only text runs are in `runs` at this point, so a sign needs a word before it and cannot hang
    // on another sign.
    const bool level = std::any_of(runs.begin(), runs.end(), [&](const primitives::TextRun* r) {
      const float gap = (t.left - r->right) * width;
      return std::fabs(r->bottom - t.bottom) < 0.5f * std::max(r->size, t.size) && gap > -0.1f * staff.space &&
             gap < r->size * height;
    });
    if (level) signs.push_back(t);
  }
  // Pointers into `signs` are taken only once it is full, as a push_back could move its elements.
  for (const auto& t : signs) runs.push_back(&t);
  std::stable_sort(runs.begin(), runs.end(),
                   [](const auto* a, const auto* b) { return layout::total_less(a->bottom, b->bottom); });
  std::vector<std::vector<const primitives::TextRun*>> lines;
  for (const auto* r : runs) {
    if (!lines.empty()) {
      // Runs are compared with the first of the line, so small offsets cannot add up: with size 10
      // and bottoms 100, 104 and 108, the second joins the first (4 < 5) and the third starts a
      // new line (8).
      const auto* first = lines.back().front();
      if (r->bottom - first->bottom < 0.5f * std::max(r->size, first->size)) {
        lines.back().push_back(r);
        continue;
      }
    }
    lines.push_back({r});
  }
  std::string text;
  for (auto& line : lines) {
    std::stable_sort(line.begin(), line.end(), [](const auto* a, const auto* b) { return a->left < b->left; });
    if (!text.empty()) text += ' ';
    for (std::size_t k = 0; k < line.size(); ++k) {
      // Runs closer than 0.12 of the text size are parts of one word: at size 10, a gap of 1 point
      // adds no space and one of 2 points does.
      if (k > 0 && (line[k]->left - line[k - 1]->right) * width > 0.12f * line[k]->size * height) text += ' ';
      text += line[k]->text;
    }
  }
  std::string collapsed;
  for (const auto& w : words(text)) collapsed += (collapsed.empty() ? "" : " ") + w;
  // A band that holds only digits or signs gives no name.
  if (!has_letter(collapsed)) return std::nullopt;
  return collapsed;
}

}  // namespace

std::optional<std::string> staff_name(const primitives::PagePrimitives& page, const layout::StaffPt& staff, float width,
                                      float height) {
  return name_in_band(page, staff, staff.top - staff.space, staff.bottom + staff.space, width, height);
}

std::optional<std::string> name_between(const primitives::PagePrimitives& page, const layout::StaffPt& upper,
                                        const layout::StaffPt& lower, float width, float height) {
  // These limits are where staff_name's bands for the two staves end; since both tests are strict,
  // a text is never in both. Staves too close together leave no band.
  const float top = upper.bottom + upper.space, bottom = lower.top - lower.space;
  if (!(top < bottom)) return std::nullopt;
  return name_in_band(page, upper, top, bottom, width, height);
}

std::vector<std::string> tokens(std::string_view name) {
  std::string s(name);
  // Punctuation becomes blanks before the split, so "Cl.1" gives "cl" and "1".
  for (char& c : s) {
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c == ',' || c == '.' || c == '(' || c == ')') c = ' ';
  }
  auto out = words(s);
  for (auto& w : out)
    if (w == "cello") w = "violoncello";
  return out;
}

bool same_name(std::string_view a, std::string_view b) { return !a.empty() && tokens(a) == tokens(b); }

bool abbreviation_matches(std::string_view short_name, std::string_view full) {
  const auto s = tokens(short_name), f = tokens(full);
  // all_of holds for an empty list too, so a short name without words is refused here along with
  // one made of numerals alone.
  if (std::all_of(s.begin(), s.end(), [](const std::string& t) { return numeral(t).has_value(); })) return false;
  std::size_t at = 0;
  for (const auto& t : s) {
    const auto n = numeral(t);
    bool found = false;
    // The position in the full name only moves forward, so words must match in order, though words
    // of the full name may be skipped. "Vl. II" matches "Violin 2": vl is found in violin, then ii
    // and 2 both read as 2.
    while (at < f.size() && !found) {
      const auto m = numeral(f[at]);
      found = n ? (m && *m == *n) : (!m && word_matches(t, f[at]));
      ++at;
    }
    if (!found) return false;
  }
  return true;
}

std::vector<Rect> brace_candidates(const std::vector<Rect>& boxes, float x) {
  std::vector<Rect> out;
  for (const auto& b : boxes)
    if (b.left >= x - 0.1f && b.right <= x + 0.005f) out.push_back(b);
  return out;
}

std::vector<Rect> halved_braces(const std::vector<Rect>& boxes, float x, float space) {
  std::vector<Rect> halves, out;
  for (const auto& b : boxes)
    if (b.left >= x - 0.1f && b.right <= x + 2 * space && b.bottom - b.top > b.right - b.left) halves.push_back(b);
  auto close = [](float a, float b) { return std::fabs(a - b) <= 0.001f; };
  // Both orders of a pair are tried, because the lower half may be listed before the upper.
  for (std::size_t i = 0; i < halves.size(); ++i)
    for (std::size_t j = 0; j < halves.size(); ++j) {
      const Rect &a = halves[i], &b = halves[j];
      if (i != j && close(a.bottom, b.top) && close(a.left, b.left) && close(a.right, b.right) &&
          close(a.bottom - a.top, b.bottom - b.top))
        out.push_back({a.left, a.top, a.right, b.bottom});
    }
  return out;
}

bool braced(const std::vector<Rect>& boxes, float top, float bottom, float space) {
  return std::any_of(boxes.begin(), boxes.end(), [&](const Rect& b) {
    // With a span of 100 to 200 and a space of 5, a box must cover at least 70 of it and stay
    // within 90 to 210, so the brace of a much taller group does not count.
    const float overlap = std::min(b.bottom, bottom) - std::max(b.top, top);
    return overlap >= 0.7f * (bottom - top) && b.top >= top - 2 * space && b.bottom <= bottom + 2 * space;
  });
}

std::vector<std::pair<std::size_t, std::size_t>> brace_groups(const std::vector<std::pair<float, float>>& spans,
                                                              const std::vector<Rect>& boxes, float space,
                                                              const std::vector<float>& centres) {
  auto joins = [&](float top, float bottom) {
    if (!boxes.empty() && braced(boxes, top, bottom, space)) return true;
    return std::any_of(centres.begin(), centres.end(),
                       [&](float c) { return std::fabs(c - (top + bottom) / 2) <= space; });
  };
  std::vector<std::pair<std::size_t, std::size_t>> groups;
  const std::size_t n = spans.size();
  for (std::size_t i = 0; i < n;) {
    std::size_t size = 1;
    // Three staves are tried before two, since a pair accepted first would use up two staves of a
    // group of three. For spans 0-20, 60-80 and 120-140, a brace from 0 to 140 gives {0, 3}; one
    // from 0 to 80 covers less than the 98 needed and gives {0, 2} and {2, 3}.
    if (i + 2 < n && joins(spans[i].first, spans[i + 2].second))
      size = 3;
    else if (i + 1 < n && joins(spans[i].first, spans[i + 1].second))
      size = 2;
    groups.push_back({i, i + size});
    i += size;
  }
  return groups;
}

}  // namespace score_reader::staff_groups
