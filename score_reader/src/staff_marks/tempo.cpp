/*
 * Finds tempo marks in a page's text and ties each to the top staff of a system. Text runs are
 * first joined into lines; a line counts when it holds a metronome equation or a known tempo word,
 * and goes to the nearest top staff below it. The equation is then cut out of the line, so that
 * words and metronome are stored apart. A separate lookup turns a staff and an x position into the
 * index of a bar.
 */
#include "score_reader/src/staff_marks/tempo.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "score_reader/src/staff_marks/common.hpp"
#include "score_reader/src/staff_marks/text.hpp"

namespace score_reader::tempo {

namespace {

using static_names::Name;

// Compared with whole lower-case words whose apostrophe is straight, so entries have to be written
// that way.
constexpr std::array<std::string_view, 30> kWords = {
    "grave",       "largo",      "larghetto",  "lento",    "adagio",    "adagietto", "andante",     "andantino",
    "moderato",    "allegretto", "allegro",    "vivace",   "vivo",      "presto",    "prestissimo", "tempo",
    "rit",         "ritard",     "ritardando", "ritenuto", "riten",     "rall",      "rallentando", "accel",
    "accelerando", "stringendo", "allargando", "mosso",    "l'istesso", "maestoso"};

std::optional<std::string_view> unit_of(char32_t c) {
  switch (c) {
    case U'\U0001D15C': return "breve";
    case U'\U0001D15D': return "whole";
    case U'\U0001D15E': return "half";
    case U'\U0001D15F': return "quarter";
    case U'\U0001D160': return "eighth";
    case U'\U0001D161': return "16th";
    default: return std::nullopt;
  }
}

bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Returns a byte offset into s, or its size when only spaces remain. The text is decoded because a
// space may take several bytes; i must not exceed s.size().
std::size_t skip_space(std::string_view s, std::size_t i) {
  auto cs = marks_text::decode(s.substr(i));
  for (const auto& c : cs) {
    if (!marks_text::is_space(c.c)) return i + c.at;
  }
  return s.size();
}

}  // namespace

std::string expand_ligatures(std::string_view text) {
  std::string out;
  for (const auto& c : marks_text::decode(text)) {
    switch (c.c) {
      case U'\uFB00': out += "ff"; break;
      case U'\uFB01': out += "fi"; break;
      case U'\uFB02': out += "fl"; break;
      case U'\uFB03': out += "ffi"; break;
      case U'\uFB04': out += "ffl"; break;
      case U'\uFB05':
      case U'\uFB06': out += "st"; break;
      default: out += text.substr(c.at, c.len);
    }
  }
  return out;
}

// A word is a run of letters and apostrophes, and anything else ends it: "Rit." matches "rit",
// while "tempos" does not match "tempo".
bool has_tempo_word(std::string_view text) {
  // Ligatures are spelled out first, so a word set in a ligature font ("Aﬀettuoso", "preﬆo")
  // is still a word.
  std::u32string word;
  auto done = [&] {
    bool hit = false;
    if (!word.empty()) {
      std::string w = marks_text::encode(word);
      hit = std::find(kWords.begin(), kWords.end(), w) != kWords.end();
    }
    word.clear();
    return hit;
  };
  for (char32_t c : marks_text::chars(expand_ligatures(text))) {
    c = marks_text::lower(c);
    if (c == U'\u2019') c = '\'';
    if (c == '\'' || marks_text::is_alpha(c)) {
      word.push_back(c);
    } else if (done()) {
      return true;
    }
  }
  return done();
}

// Reads backwards from the first "=" over spaces and dots to a note sign; any other character
// there gives no result. The two offsets are the bytes from the note sign to just after the
// number, for the caller to cut out.
std::optional<std::tuple<Metronome, std::size_t, std::size_t>> parse_metronome(std::string_view text) {
  auto eq = text.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  auto before = marks_text::decode(text.substr(0, eq));
  uint8_t dots = 0;
  std::optional<std::size_t> start;
  std::string_view unit;
  for (std::size_t k = before.size(); k-- > 0;) {
    char32_t c = before[k].c;
    if (marks_text::is_space(c)) continue;
    if (c == '.' || c == U'\U0001D16D') {
      if (dots < 255) ++dots;
      continue;
    }
    auto u = unit_of(c);
    if (!u) return std::nullopt;
    unit = *u;
    start = before[k].at;
    break;
  }
  if (!start) return std::nullopt;
  std::size_t i = skip_space(text, eq + 1);
  std::string_view rest = text.substr(i);
  std::size_t skip = 0;
  // "ca." is tested before "ca"; otherwise its dot would stay in front of the digits and the
  // number would be refused.
  if (starts(rest, "ca."))
    skip = 3;
  else if (starts(rest, "c.") || starts(rest, "ca"))
    skip = 2;
  else if (starts(rest, "circa"))
    skip = 5;
  if (skip) i = skip_space(text, i + skip);
  std::size_t j = i;
  while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
  // Two or three digits are required, so "= 4" and "= 1000" are refused and the sum below cannot
  // overflow. "92-96" reads as 92.
  if (j - i < 2 || j - i > 3) return std::nullopt;
  uint32_t bpm = 0;
  for (std::size_t k = i; k < j; ++k) bpm = bpm * 10 + uint32_t(text[k] - '0');
  Metronome m;
  m.unit = Name::of_static(unit);
  m.dots = dots;
  m.per_minute = bpm;
  return std::tuple{m, *start, j};
}

std::vector<TempoMark> page_tempos(const primitives::PagePrimitives& prims,
                                   const std::vector<notation::Staff>& staves) {
  std::vector<TempoMark> out;
  const float sx = prims.page_size.first, sy = prims.page_size.second;
  if (!(sx > 0) || !(sy > 0) || staves.empty()) return out;

  struct Line {
    float left, right, bottom;
    std::string text;
  };
  std::vector<Line> lines;
  std::optional<Line> open;
  for (std::size_t r = 0; r < prims.texts.size(); ++r) {
    if (r < prims.text_unmapped.size() && prims.text_unmapped[r]) continue;
    const auto& run = prims.texts[r];
    float l = sx * run.left, rt = sx * run.right, b = sy * run.bottom;
    float h = std::max(std::fabs(sy * run.bottom - sy * run.top), 0.001f);
    if (open) {
      // Only the open line is compared, so joining depends on the order of the runs. At height 10
      // the bottoms may differ by 3 and the gap may be -2 to 6; a gap over 1 becomes a space.
      float gap = l - open->right;
      if (std::fabs(b - open->bottom) <= 0.3f * h && gap >= -0.2f * h && gap <= 0.6f * h) {
        if (gap > 0.1f * h) open->text += ' ';
        open->text += run.text;
        open->right = std::max(open->right, rt);
        continue;
      }
      lines.push_back(std::move(*open));
    }
    open = Line{l, rt, b, run.text};
  }
  if (open) lines.push_back(std::move(*open));

  std::vector<std::size_t> tops;
  for (std::size_t k = 0; k < staves.size(); ++k) {
    bool top = true;
    for (std::size_t o = 0; o < staves.size(); ++o)
      if (o != k && staves[o].system == staves[k].system && staves[o].top < staves[k].top) top = false;
    if (top) tops.push_back(k);
  }

  for (const auto& line : lines) {
    auto mark = parse_metronome(line.text);
    if (!mark && !has_tempo_word(line.text)) continue;
    std::optional<std::size_t> chosen;
    float best = 0;
    for (std::size_t k : tops) {
      const auto& st = staves[k];
      float m = 0.25f * sy * (st.bottom - st.top);
      float d = sy * st.top - line.bottom;
      // With a staff 40 high m is 10: the line's bottom may lie up to 5 below the staff's top and
      // less than 80 above it. The line must also overlap the staff sideways, with 20 to spare on
      // the left.
      if (d > -0.5f * m && d < 8 * m && line.left < sx * st.x1 && sx * st.x0 - 2 * m < line.right)
        if (!chosen || marks_common::total_less(d, best)) {
          chosen = k;
          best = d;
        }
    }
    if (!chosen) continue;
    std::string words = line.text;
    if (mark) {
      words = line.text.substr(0, std::get<1>(*mark)) + " " + line.text.substr(std::get<2>(*mark));
    }
    words = expand_ligatures(words);
    std::string joined;
    for (const auto& w : marks_text::words(words)) {
      if (!joined.empty()) joined += ' ';
      joined += w.text;
    }
    // Brackets emptied by cutting out the equation are trimmed from the ends: "Allegro ( )"
    // becomes "Allegro".
    auto cut = [](char32_t c) { return marks_text::is_space(c) || c == '(' || c == ')' || c == '[' || c == ']'; };
    auto cs = marks_text::chars(joined);
    std::size_t a = 0, e = cs.size();
    while (a < e && cut(cs[a])) ++a;
    while (e > a && cut(cs[e - 1])) --e;
    std::string clean = marks_text::encode(cs.substr(a, e - a));
    TempoMark t;
    t.staff = *chosen;
    t.x = line.left / sx;
    // Other text beside a metronome is dropped, and the mark then carries the metronome alone.
    if (has_tempo_word(clean)) {
      t.words = clean;
    } else if (!mark) {
      continue;
    }
    if (mark) t.metronome = std::get<0>(*mark);
    out.push_back(std::move(t));
  }
  return out;
}

// Takes the first bar ending right of x, which relies on a staff's bars being listed left to
// right. An x before the first bar gives that bar, one past the end gives the last, and a staff
// without bars gives none.
std::optional<std::size_t> bar_under(const notation::PageNotation& page, std::size_t staff, float x) {
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < page.measures.size(); ++i) {
    if (page.measures[i].staff != staff || page.not_a_bar(i)) continue;
    if (page.measures[i].x1 > x) return i;
    last = i;
  }
  return last;
}

}  // namespace score_reader::tempo
