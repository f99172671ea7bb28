/*
 * Reads six-line tablature into sounding pitches placed by x, in page units scaled from the
 * fractions the text and shapes are stored in. `read_tabs` pairs a set of lines with the staff
 * above it, and `read_one` then gathers tuning letters and fret numbers, settles the tuning and
 * adds fret to open string. Strings count from 0 at the top to 5 at the bottom throughout. The
 * tuning passed by reference is shared state: what one tablature establishes holds for the next,
 * so sets and pages must be read in order.
 */
#include "score_reader/src/staff_marks/tab.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "score_reader/src/staff_marks/common.hpp"
#include "score_reader/src/staff_marks/text.hpp"
#include "score_reader/src/symbols/drawn.hpp"

namespace score_reader::tab {

namespace {

using marks_common::total_less;

// Empty text is refused, which together with the length limit in `run_frets` keeps `std::stoi`
// from throwing.
bool ascii_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The frets of a run of text, or none when one word is no fret.
std::optional<std::vector<std::pair<float, int>>> run_frets(const primitives::TextRun& run, float sx, float sy) {
  auto ws = marks_text::words(run.text);
  if (ws.empty()) return std::nullopt;
  std::vector<std::pair<float, int>> out;
  // The length is at least 1 because it is a divisor below; `w` is an estimated character width, a
  // little over half the type size.
  float n = float(std::max<std::size_t>(marks_text::decode(run.text).size(), 1));
  float w = 0.55f * sy * run.size;
  for (std::size_t i = 0; i < ws.size(); ++i) {
    std::string t = marks_text::trim(ws[i].text);
    while (!t.empty() && t.back() == '.') t.pop_back();
    std::size_t a = 0;
    while (a < t.size() && (t[a] == '<' || t[a] == '(')) ++a;
    t = t.substr(a);
    while (!t.empty() && (t.back() == '>' || t.back() == ')')) t.pop_back();
    // One word that is no fret drops the whole run, so numbers inside a sentence are not taken for
    // notes. Brackets and final dots are already off here: "(12)." arrives as "12".
    if (!ascii_digits(t) || t.size() > 2) return std::nullopt;
    int fret = std::stoi(t);
    if (fret > 24) return std::nullopt;
    float chars = float(ws[i].chars);
    float x;
    // A lone word sits at the middle of the run. With several, the first is measured from the left
    // edge and the last from the right, and those between by their share of the characters: one
    // character at index 4 of 9 gives (4 + 5) / 18, the middle.
    if (ws.size() == 1)
      x = sx * (run.left + run.right) / 2;
    else if (i == 0)
      x = sx * run.left + w * chars / 2;
    else if (i + 1 == ws.size())
      x = sx * run.right - w * chars / 2;
    else
      x = sx * run.left +
          sx * (run.right - run.left) * (float(ws[i].char_at) + float(ws[i].char_at + ws[i].chars)) / (2 * n);
    out.emplace_back(x, fret);
  }
  return out;
}

// Rounds to the nearest line and accepts it within 0.45 of a space, so text midway between two
// strings belongs to neither. With top 100 and space 6, a centre at 113 is string 2 (1 off), while
// 115 is 3 off, over the 2.7 allowed, and gives none.
std::optional<int> on_string(float yc, const page::StaffPt& set) {
  float sp = set.space;
  if (!(sp > 0)) return std::nullopt;
  float k = std::round((yc - set.top) / sp);
  if (k < 0 || k > 5) return std::nullopt;
  if (!(std::fabs(yc - (set.top + k * sp)) < 0.45f * sp)) return std::nullopt;
  return int(k);
}

// The page's text runs joined into lines: runs at one height (within 1) and less than 8 apart.
std::vector<std::string> text_lines(const primitives::PagePrimitives& prims, std::pair<float, float> scale) {
  auto [sx, sy] = scale;
  struct R {
    float y, left, right;
    std::string text;
  };
  std::vector<R> runs;
  for (const auto& r : prims.texts) runs.push_back({sy * r.top, sx * r.left, sx * r.right, r.text});
  std::stable_sort(runs.begin(), runs.end(), [](const R& a, const R& b) {
    if (total_less(a.y, b.y)) return true;
    if (total_less(b.y, a.y)) return false;
    return total_less(a.left, b.left);
  });
  std::vector<R> lines;
  for (auto& r : runs) {
    // A line keeps the height of its first run, while its right edge moves on with each run
    // joined. The texts are joined with no space added.
    if (!lines.empty() && std::fabs(r.y - lines.back().y) < 1 && r.left - lines.back().right < 8) {
      lines.back().right = r.right;
      lines.back().text += r.text;
    } else {
      lines.push_back(std::move(r));
    }
  }
  std::vector<std::string> out;
  for (auto& l : lines) out.push_back(std::move(l.text));
  return out;
}

Tab read_one(const page::PageScene& scene, std::size_t staff, const page::StaffPt& set,
             std::optional<Tuning>& carried) {
  const auto& prims = *scene.prims;
  const float sx = scene.page_size.first, sy = scene.page_size.second, sp = set.space;
  Tab tab{staff, set.top, set.bottom, set.left, set.right, sp, {}};
  std::vector<std::pair<int, int>> letters;
  std::vector<Fret> frets;
  std::vector<DigitPiece> pieces;
  for (const auto& run : prims.texts) {
    float xc = sx * (run.left + run.right) / 2, yc = sy * (run.top + run.bottom) / 2;
    // The margin on the left is wide because tuning letters may stand before the lines begin.
    if (!(set.left - 3 * sp <= xc && xc <= set.right + 0.5f * sp)) continue;
    auto k = on_string(yc, set);
    if (!k) continue;
    // Up to 2.5 spaces into the staff only tuning letters are read; anything else there is passed
    // over, digits included.
    if (xc < set.left + 2.5f * sp) {
      if (auto pc = pitch_class(run.text)) letters.emplace_back(*k, *pc);
      continue;
    }
    std::string t = marks_text::trim(run.text);
    // Single digits wait in `pieces`, since a 12 may be printed as two runs, "1" and "2";
    // `join_digits` decides which belong together.
    if (t.size() == 1 && t[0] >= '0' && t[0] <= '9') {
      pieces.push_back({*k, sx * run.left, sx * run.right, sy * (run.bottom - run.top), t[0] - '0'});
      continue;
    }
    if (auto fs = run_frets(run, sx, sy))
      for (auto [x, f] : *fs) frets.push_back({*k, x, f});
  }
  // Drawn shapes are tried only on a page with no text runs at all, and only at about the height
  // of a digit, 0.6 to 1.6 spaces.
  if (prims.texts.empty()) {
    for (const auto& b : prims.blobs) {
      float xc = sx * (b.left + b.right) / 2, h = sy * (b.bottom - b.top);
      if (!(set.left + 2.5f * sp <= xc && xc <= set.right + 0.5f * sp)) continue;
      if (!(h >= 0.6f * sp && h <= 1.6f * sp)) continue;
      auto k = on_string(sy * (b.top + b.bottom) / 2, set);
      if (!k) continue;
      if (auto d = tab_digit(b, sx, sy)) pieces.push_back({*k, sx * b.left, sx * b.right, h, *d});
    }
  }
  for (const auto& f : join_digits(std::move(pieces))) frets.push_back(f);

  // Sorting by string and dropping repeats leaves exactly one letter for strings 0 to 5 when the
  // column is complete. Two different letters on one string, or a string without one, fail the
  // tests below and the column is ignored.
  std::sort(letters.begin(), letters.end());
  letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
  std::optional<Tuning> own;
  if (letters.size() == 6) {
    bool all = true;
    for (int k = 0; k < 6; ++k) all = all && letters[std::size_t(k)].first == k;
    if (all) {
      Tuning t{};
      // Letters carry no octave, so the bottom string is put in the octave from 36 and each string
      // above takes the next higher pitch of its class. E A D G B E gives 40, 45, 50, 55, 59, 64;
      // two neighbours with the same letter end up an octave apart.
      t[5] = letters[5].second + 36;
      for (int k = 4; k >= 0; --k) {
        int pc = letters[std::size_t(k)].second;
        int v = t[static_cast<std::size_t>(k) + 1] + 1;
        while (((v % 12) + 12) % 12 != pc) ++v;
        t[std::size_t(k)] = v;
      }
      own = t;
      carried = t;
    }
  }
  if (!own) {
    // A tuning printed as words ("Tuning D-A-D-G-B-D", lowest string first) tunes all six
    // strings, as a letter column would; retunings of single strings then apply on top.
    for (const auto& line : text_lines(prims, scene.page_size))
      if (auto named = tuning_named(line)) {
        carried = *named;
        break;
      }
    // The whole page is searched again for each tablature on it. That does no harm to the result,
    // as `near_standard` counts from the standard pitch and not from the carried one, so a
    // retuning applied twice gives the same string.
    auto rs = retunings(prims, scene.page_size);
    if (!rs.empty()) {
      if (!carried) carried = kStandard;
      for (auto [string, pc] : rs) (*carried)[std::size_t(string)] = near_standard(string, pc);
    }
  }
  Tuning tuning = own ? *own : carried ? *carried : kStandard;
  // An open string of 64 with fret 3 sounds 67. The notes are not put in order of x here.
  for (const auto& f : frets) tab.notes.emplace_back(f.x, tuning[std::size_t(f.string)] + f.fret);
  return tab;
}

}  // namespace

std::optional<int> tab_digit(const primitives::Blob& path, float sx, float sy) {
  if (auto d = symbols::drawn::tab_digit(path, sx, sy)) return int(*d);
  return std::nullopt;
}

// Gives 0 to 11 with C as 0, for a capital A to G and at most one accidental. Adding 11 lowers by
// one without going negative: "Cb" is 11, and "B#" wraps to 0. Anything longer, such as "Em",
// gives none.
std::optional<int> pitch_class(std::string_view text) {
  std::string t = marks_text::trim(text);
  if (t.empty() || t[0] < 'A' || t[0] > 'G') return std::nullopt;
  static constexpr int kClass[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  int pc = kClass[t[0] - 'A'];
  std::string_view rest = std::string_view(t).substr(1);
  if (rest.empty()) return pc;
  if (rest == "#" || rest == "\u266f") return (pc + 1) % 12;
  if (rest == "b" || rest == "\u266d") return (pc + 11) % 12;
  return std::nullopt;
}

std::optional<std::pair<int, int>> retuned(std::string_view text) {
  std::string t;
  // Spaces go first, so "6 = D" reads like "6=D" and yields string 5 with class 2.
  for (const auto& c : marks_text::decode(text))
    if (!marks_text::is_space(c.c)) t += text.substr(c.at, c.len);
  auto eq = t.find('=');
  if (eq == std::string::npos) return std::nullopt;
  std::string left = t.substr(0, eq), right = t.substr(eq + 1);
  int string = -1;
  if (left.size() == 1 && left[0] >= '1' && left[0] <= '6') string = left[0] - '1';
  // A circled digit takes several bytes, so it is compared as a decoded character and not by the
  // byte test above.
  auto cs = marks_text::chars(left);
  if (cs.size() == 1 && cs[0] >= U'\u2460' && cs[0] <= U'\u2465') string = int(cs[0] - U'\u2460');
  if (string < 0) return std::nullopt;
  auto pc = pitch_class(right);
  if (!pc) return std::nullopt;
  return std::pair{string, *pc};
}

// Finds the pitch of the class within six semitones of the string's standard pitch. From a
// standard of 40, class 2 gives 38. A class exactly six away fits at both ends, and the search
// upwards returns the lower. `string` must be 0 to 5, as it is used as an index unchecked.
int near_standard(int string, int pitch_class) {
  int standard = kStandard[std::size_t(string)];
  for (int v = std::max(standard - 6, 0); v <= standard + 6; ++v)
    if (v % 12 == pitch_class) return v;
  return standard;
}

std::optional<Tuning> tuning_named(std::string_view line) {
  std::u32string cs = marks_text::chars(line);
  static constexpr std::u32string_view kWord = U"tuning";
  std::size_t at = std::u32string::npos;
  // Only the first "tuning" in the line counts, in upper or lower case.
  for (std::size_t i = 0; i + kWord.size() <= cs.size() && at == std::u32string::npos; ++i) {
    bool same = true;
    for (std::size_t j = 0; j < kWord.size() && same; ++j) {
      char32_t c = cs[i + j];
      if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
      same = c == kWord[j];
    }
    if (same) at = i + kWord.size();
  }
  if (at == std::u32string::npos) return std::nullopt;
  auto separator = [](char32_t c) {
    return marks_text::is_space(c) || c == ':' || c == '-' || c == ',' || c == '/' || c == U'\u2013';
  };
  auto accidental = [](char32_t c) { return c == '#' || c == 'b' || c == U'\u266d' || c == U'\u266f'; };
  std::vector<int> classes;  // lowest string first
  std::size_t i = at;
  while (true) {
    while (i < cs.size() && separator(cs[i])) ++i;
    // Reading stops at the first thing that is no note name; names found before it still count.
    if (i >= cs.size() || cs[i] < 'A' || cs[i] > 'G') break;
    std::size_t end = i + 1;
    if (end < cs.size() && accidental(cs[end])) ++end;
    // A name ends the word or runs straight into the next name ("DADGAD").
    if (end < cs.size() && !separator(cs[end]) && !(cs[end] >= 'A' && cs[end] <= 'G')) break;
    auto pc = pitch_class(marks_text::encode(cs.substr(i, end - i)));
    if (!pc) break;
    classes.push_back(*pc);
    i = end;
  }
  // Exactly six names are needed, so "Tuning: Drop D" gives none: the D of "Drop" runs into a
  // small letter and ends the reading.
  if (classes.size() != 6) return std::nullopt;
  Tuning t{};
  // The names run from the lowest string and the indices from the highest, hence the reversal.
  for (int k = 0; k < 6; ++k) t[std::size_t(k)] = near_standard(k, classes[std::size_t(5 - k)]);
  return t;
}

std::vector<std::pair<int, int>> retunings(const primitives::PagePrimitives& prims, std::pair<float, float> scale) {
  auto lines = text_lines(prims, scale);
  auto note_char = [](char32_t c) {
    return (c >= 'A' && c <= 'Z') || c == '#' || c == 'b' || c == U'\u266d' || c == U'\u266f';
  };
  std::vector<std::pair<int, int>> out;
  for (const auto& l : lines) {
    std::u32string cs;
    for (char32_t c : marks_text::chars(l))
      if (!marks_text::is_space(c)) cs.push_back(c);
    // Starts at 1 because the string number is the character before the sign. Each "=" is tried,
    // so one line can retune several strings.
    for (std::size_t i = 1; i < cs.size(); ++i) {
      if (cs[i] != '=') continue;
      std::u32string note;
      for (std::size_t j = i + 1; j < cs.size() && note.size() < 2 && note_char(cs[j]); ++j) note.push_back(cs[j]);
      // With spaces gone, "6=D TUNING" offers "DT" as the note; that is no pitch class, so it is
      // cut back to "D".
      if (!pitch_class(marks_text::encode(note)) && !note.empty()) note = note.substr(0, 1);
      std::u32string probe{cs[i - 1], U'='};
      probe += note;
      if (auto r = retuned(marks_text::encode(probe))) out.push_back(*r);
    }
  }
  return out;
}

std::vector<Fret> join_digits(std::vector<DigitPiece> pieces) {
  std::stable_sort(pieces.begin(), pieces.end(), [](const DigitPiece& a, const DigitPiece& b) {
    if (a.string != b.string) return a.string < b.string;
    return total_less(a.left, b.left);
  });
  std::vector<DigitPiece> kept;
  for (const auto& p : pieces) {
    // Digits on one string whose left edges nearly coincide count as one drawn twice, and the
    // first is kept. Otherwise a doubled 1 would join into 11.
    if (!kept.empty() && kept.back().string == p.string && std::fabs(p.left - kept.back().left) < 0.1f) continue;
    kept.push_back(p);
  }
  std::vector<Fret> out;
  for (std::size_t i = 0; i < kept.size();) {
    const auto& first = kept[i];
    int value = first.digit;
    float right = first.right;
    std::size_t j = i + 1;
    // Digits join while the gap stays under 0.35 of the first one's height. At height 8, a 1 over
    // 10 to 14 and a 2 over 15 to 19 have a gap of 1, under 2.8, and become fret 12 at 14.5.
    while (j < kept.size() && kept[j].string == first.string && kept[j].left - right < 0.35f * first.height) {
      value = value * 10 + kept[j].digit;
      right = kept[j].right;
      ++j;
      // The cap stops a long row of digits from overflowing and still leaves the value above 24,
      // so the whole row is dropped.
      if (value > 1000) value = 1000;
    }
    if (value <= 24) out.push_back({first.string, (first.left + right) / 2, value});
    i = j;
  }
  return out;
}

std::vector<Tab> read_tabs(const page::PageScene& scene, std::optional<Tuning>& tuning) {
  std::vector<Tab> out;
  if (!scene.prims) return out;
  std::vector<bool> taken(scene.staves.size(), false);
  for (const auto& set : scene.tab_sets) {
    std::optional<std::size_t> chosen;
    for (std::size_t k = 0; k < scene.staves.size(); ++k) {
      const auto& s = scene.staves[k];
      if (taken[k]) continue;
      if (!(set.top > s.bottom && set.top - s.bottom < 16 * s.space && set.right > s.left && set.left < s.right))
        continue;
      // Of the free staves above the set, near enough and overlapping it sideways, the one
      // reaching lowest is taken.
      if (!chosen || !total_less(s.bottom, scene.staves[*chosen].bottom)) chosen = k;
    }
    // A set with no such staff is skipped whole, so its letters do not touch the carried tuning.
    if (!chosen) continue;
    taken[*chosen] = true;
    out.push_back(read_one(scene, *chosen, set, tuning));
  }
  return out;
}

}  // namespace score_reader::tab
