/*
 * Takes the old fingerings, ringed string numbers, tunings and barre marks off a page whose notes
 * move, and returns the printed lines that went with them. Two text tests recognise tunings and
 * barre marks by spelling; the page pass then accepts them only beside a string number or at the
 * right height over a staff. That pass reads the page it adds to: tints show which bars stay as
 * printed, and white-outs show which other digits were hit, so both must be in place before it
 * runs. Horizontal distances are divided by the page aspect to match vertical ones.
 */
#include "shared/src/score_transpose/marks.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "score_reader/src/patch_engine/glyph.hpp"
#include "base/src/ascii.hpp"

namespace shared::score_transpose {

namespace {

namespace nt = score_reader::notation;
namespace gl = score_reader::patch_engine::glyph;

std::string_view skip_blanks(std::string_view s) {
  while (!s.empty() && base::ascii_blank(s.front())) s.remove_prefix(1);
  return s;
}

// Matches the whole string in capitals, so "vii", "IIII" and an empty string all fail.
bool roman_up_to_19(std::string_view s) {
  static constexpr std::string_view kNumerals[] = {"I",   "II",   "III",  "IV",  "V",    "VI",    "VII",
                                                   "VIII", "IX",  "X",    "XI",  "XII",  "XIII",  "XIV",
                                                   "XV",  "XVI",  "XVII", "XVIII", "XIX"};
  return std::find(std::begin(kNumerals), std::end(kNumerals), s) != std::end(kNumerals);
}

// Takes one leading plus sign, then digits only: "+5" and "05" pass, while "0", "20", "5a" and a
// lone "+" fail.
bool decimal_up_to_19(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  unsigned value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    // Capping at 1000 keeps a long run of digits from wrapping round to a small value that would
    // pass the range test.
    value = std::min(value * 10 + unsigned(c - '0'), 1000u);
  }
  return value >= 1 && value <= 19;
}

Rect box_of(const score_reader::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

bool overlaps(const Rect& a, const Rect& b) {
  return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

// The margin is a fraction of the box's height on all four sides. With height 0.02, by 0.12 and
// aspect 0.5 it is 0.0024 vertically and 0.0048 horizontally, the same distance on paper.
Rect widened(const Rect& r, float by, float aspect) {
  const float h = r.bottom - r.top;
  return {r.left - by * h / aspect, r.top - by * h, r.right + by * h / aspect, r.bottom + by * h};
}

// A tint covers the staff and one space either side, six spaces in all, so 1.5 heights adds nine
// more: marks up to ten spaces from the staff belong to the bar. Sideways there is no slack, which
// keeps marks of the neighbouring bar out.
bool over_tint(const std::vector<Rect>& tints, float x, float y) {
  return std::any_of(tints.begin(), tints.end(), [&](const Rect& t) {
    const float h = t.bottom - t.top;
    return x >= t.left && x <= t.right && y >= t.top - 1.5f * h && y <= t.bottom + 1.5f * h;
  });
}

// The text must be exactly this digit and the boxes must truly overlap; touching edges do not
// count.
bool finger_ink(const nt::DetectedFingering& f, uint8_t digit, const Rect& box) {
  return f.text == std::to_string(unsigned(digit)) && box.left < f.rect.right && box.right > f.rect.left &&
         box.top < f.rect.bottom && box.bottom > f.rect.top;
}

struct Work {
  const nt::PageNotation& reading;
  const PagePrint& print;
  TransposedPage& page;
  std::vector<Segment> removed;
};

// A barre or position line taken off the page, with the hook at its end.
void position_line(Work& w, const Segment& line, float s) {
  const float sx = s / w.print.aspect;
  // The segment may run in either direction, so its ends are sorted. Callers pass only horizontal
  // lines, which is why one y is enough.
  const float left = std::min(line[0], line[2]), right = std::max(line[0], line[2]), y = line[1];
  w.page.whiteouts.push_back({left - 0.1f * sx, y - 0.2f * s, right + 0.1f * sx, y + 0.2f * s});
  // Recorded so that the caller does not draw the line again where the white-out cuts it.
  w.removed.push_back(line);
  for (const Segment& g : w.print.lines) {
    // A hook is an upright at the line's right end, shorter than two staff spaces, with its top or
    // bottom at the line's height. The length limit spares bar lines and long stems.
    if (!(std::fabs(g[0] - g[2]) < 1e-6f) || !(std::fabs(g[0] - right) < 0.3f * sx)) continue;
    const float top = std::min(g[1], g[3]), bottom = std::max(g[1], g[3]);
    if (!(bottom - top < 2 * s) || !(std::fabs(top - y) < 0.3f * s || std::fabs(bottom - y) < 0.3f * s)) continue;
    w.page.whiteouts.push_back({g[0] - 0.2f * sx, top - 0.1f * s, g[0] + 0.2f * sx, bottom + 0.1f * s});
    w.removed.push_back(g);
  }
}

}  // namespace

// Needs the equals sign and a capital A to G; after that only blanks and accidentals may follow,
// so "=F#" passes and "=Dm" fails. The sharp and flat signs take three bytes each in UTF-8.
bool tuning_text(std::string_view text) {
  text = base::trim_ascii_blanks(text);
  if (text.empty() || text.front() != '=') return false;
  text = skip_blanks(text.substr(1));
  if (text.empty() || text.front() < 'A' || text.front() > 'G') return false;
  text.remove_prefix(1);
  while (!text.empty()) {
    if (base::ascii_blank(text.front()) || text.front() == '#' || text.front() == 'b')
      text.remove_prefix(1);
    else if (text.starts_with("\u266F") || text.starts_with("\u266D"))
      text.remove_prefix(3);
    else
      return false;
  }
  return true;
}

// Strips an optional half sign, an optional prefix, then dots and blanks, and tests what is left
// as a fret number. "C. VII" leaves "VII" and passes; "C" alone leaves nothing and fails.
bool barre_text(std::string_view text) {
  text = base::trim_ascii_blanks(text);
  if (text.starts_with("\u00BD")) text = skip_blanks(text.substr(2));
  if (text.starts_with("1/2")) text = skip_blanks(text.substr(3));
  bool prefix = true;
  // The long words are tried before the single letter, since taking only "B" from "Barre" would
  // leave "arre". The accented form is six bytes long.
  if (text.starts_with("Barr\u00E9"))
    text.remove_prefix(6);
  else if (text.starts_with("Barre"))
    text.remove_prefix(5);
  else if (text.starts_with("B") || text.starts_with("C"))
    text.remove_prefix(1);
  else
    prefix = false;
  while (!text.empty() && (text.front() == '.' || base::ascii_blank(text.front()))) text.remove_prefix(1);
  // Arabic numbers count only after a prefix: "C 5" is a position, but a bare "5" could be any
  // number on the page.
  return roman_up_to_19(text) || (prefix && decimal_up_to_19(text));
}

std::vector<Segment> remove_old_key_marks(const nt::PageNotation& reading, const PagePrint& print,
                                          const PageFixes& fixes, TransposedPage& page) {
  Work w{reading, print, page, {}};
  // This is width over height, so dividing by it turns a vertical measure into a horizontal one.
  const float aspect = print.aspect;
  const auto& fingerings = reading.fingerings.fingerings;
  std::vector<Rect> corrections;
  for (const auto& p : fixes.patches)
    if (p.whiteout) corrections.push_back(*p.whiteout);
  auto on_correction = [&](const Rect& r) {
    return std::any_of(corrections.begin(), corrections.end(), [&](const Rect& c) { return overlaps(r, c); });
  };

  // 1. Fingerings over bars left as printed stay.
  std::vector<const nt::DetectedFingering*> kept;
  for (const auto& f : fingerings)
    if (!over_tint(page.tints, (f.rect.left + f.rect.right) / 2, (f.rect.top + f.rect.bottom) / 2)) kept.push_back(&f);
  // Marks the fingerings whose printed glyph was found; the rest are covered later by the box from
  // the reading.
  std::vector<bool> used(kept.size(), false);

  // 2. Digits drawn as glyphs: fingerings go; other digits a white-out caught are drawn again.
  const std::vector<Rect> before = page.whiteouts;
  for (const PrintedDigit& d : print.digits) {
    if (on_correction(d.box)) continue;
    const Rect out = widened(d.box, 0.12f, aspect);
    bool finger = false;
    for (std::size_t k = 0; k < kept.size() && !finger; ++k)
      if (kept[k]->category == nt::FingeringCategory::LeftHand && finger_ink(*kept[k], d.value, d.box)) {
        used[k] = true;
        finger = true;
      }
    if (finger) {
      page.whiteouts.push_back(out);
      continue;
    }
    if (!std::any_of(before.begin(), before.end(), [&](const Rect& r) { return overlaps(d.box, r); })) continue;
    const auto code = gl::fingering_code(d.value);
    const auto bounds = code ? gl::glyph_bounds(*code) : std::nullopt;
    if (!bounds) continue;
    page.whiteouts.push_back(out);
    const float h = d.box.bottom - d.box.top;
    // Scales the glyph so its ink is as tall as the printed digit: a box 0.02 high and bounds 2
    // units tall give size 0.01. The floor of 0.1 avoids dividing by almost nothing. The origin is
    // then shifted so that the ink's left and bottom edges meet the box's.
    const float size = h / std::max(bounds->max.second - bounds->min.second, 0.1f);
    page.glyphs.push_back({uint32_t(*code), d.box.left - bounds->min.first * size / aspect,
                           d.box.bottom + bounds->min.second * size, size, 1.0f});
  }

  // 3. Fingerings not drawn as glyphs go over their boxes.
  for (std::size_t k = 0; k < kept.size(); ++k)
    if (!used[k]) page.whiteouts.push_back(box_of(kept[k]->rect));

  // 4. Rings, tunings and barres only on a page where fingerings were read.
  if (fingerings.empty()) return {};

  // 5. String numbers in rings.
  for (const Rect& r : print.rings) {
    if (over_tint(page.tints, (r.left + r.right) / 2, (r.top + r.bottom) / 2) || on_correction(r)) continue;
    page.whiteouts.push_back(widened(r, 0.1f, aspect));
  }

  // 6. Tunings and barre or position marks among the texts.
  std::vector<uint64_t> running;
  for (const auto& run : print.text_runs) {
    const std::string_view text = base::trim_ascii_blanks(run.text);
    const Rect box{run.left, run.top, run.right, run.bottom};
    const float h = run.bottom - run.top;
    const Rect out = widened(box, 0.15f, aspect);
    if (tuning_text(text)) {
      const nt::DetectedFingering* string = nullptr;
      // The string number must end within two text heights of the equals sign and sit at about the
      // same height. Without one the text stays, as it cannot pass the barre test either.
      for (const auto& f : fingerings)
        if (f.category == nt::FingeringCategory::StringNumber && std::fabs(f.rect.right - run.left) <= 2 * h / aspect &&
            std::fabs((f.rect.top + f.rect.bottom) / 2 - (run.top + run.bottom) / 2) <= h) {
          string = &f;
          break;
        }
      if (string) {
        page.whiteouts.push_back(out);
        page.whiteouts.push_back(box_of(string->rect));
        continue;
      }
    }
    if (!barre_text(text)) continue;
    for (const nt::Staff& st : reading.staves) {
      const float s = (st.bottom - st.top) / 4, sx = s / aspect;
      // The text must end between eight spaces above the top line and half a space below it, and
      // be under 2.5 spaces tall. The first staff that fits takes the mark.
      if (!(run.bottom > st.top - 8 * s && run.bottom < st.top + 0.5f * s) || !(h < 2.5f * s)) continue;
      page.whiteouts.push_back(out);
      const float middle = (run.top + run.bottom) / 2;
      for (const Segment& g : print.lines) {
        if (!(std::fabs(g[1] - g[3]) < 1e-6f) || !(std::fabs(g[1] - middle) <= 0.6f * h)) continue;
        const float left = std::min(g[0], g[2]), right = std::max(g[0], g[2]);
        if (!(left > run.left && left < run.right + 2 * h / aspect)) continue;
        // A line ending within a space of the staff's right end may continue, so its system is
        // noted once for the last step.
        if (right > st.x1 - sx && std::find(running.begin(), running.end(), st.system) == running.end())
          running.push_back(st.system);
        position_line(w, g, s);
      }
      break;
    }
  }

  // 8. A barre line that runs to the line's end goes on at the start of the next system.
  for (uint64_t system : running) {
    const auto next = std::find_if(reading.staves.begin(), reading.staves.end(),
                                   [&](const nt::Staff& st) { return st.system == system + 1; });
    if (next == reading.staves.end()) continue;
    const float s = (next->bottom - next->top) / 4, sx = s / aspect;
    for (const Segment& g : print.lines) {
      if (!(std::fabs(g[1] - g[3]) < 1e-6f)) continue;
      const float left = std::min(g[0], g[2]), right = std::max(g[0], g[2]), y = g[1];
      if (!(y > next->top - 10 * s && y < next->top - s) || !(left < next->x0 + 6 * sx) || !(right - left > 2 * sx))
        continue;
      // Text touching the line's start means a mark of its own begins there, so the line is no
      // continuation and is not removed here.
      const Rect square{left - sx, y - s, left + sx, y + s};
      const bool new_mark = std::any_of(print.text_runs.begin(), print.text_runs.end(), [&](const auto& run) {
        return overlaps(Rect{run.left, run.top, run.right, run.bottom}, square);
      });
      if (!new_mark) position_line(w, g, s);
    }
  }
  return w.removed;
}

}  // namespace shared::score_transpose
