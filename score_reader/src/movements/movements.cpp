/*
 * Turns one page's text, staves and vertical lines into a set of cues per system, and reduces
 * headings to comparable keys. Text runs are scaled to points, stripped of painted-out ones,
 * sorted and joined into lines, and the median line size sets the threshold between headings and
 * smaller text. Each system then looks for its heading between the bottom of the system before it
 * and its own top, for a bar number near its start, and for a thick bar line at its right end. The
 * systems must be taken in order, since each leaves its bottom edge for the next.
 */
#include "score_reader/src/movements/movements.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <locale>
#include <map>
#include <set>

#include "base/src/utf8.hpp"
#include "score_reader/src/pdf/painted_out.hpp"
#include "score_reader/src/staff_marks/tempo.hpp"

namespace score_reader::movements {
namespace {

// Decodes UTF-8, taking each malformed byte as U+FFFD.
std::u32string decode(std::string_view s) {
  std::u32string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the number of continuation bytes; 4 marks a byte that cannot lead. For
    // 0xC3 0xA9, extra is 1, the lead leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    const std::size_t extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : 4;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // The length test keeps a sequence cut off by the end of the text from being read past it.
    bool ok = extra < 4 && i + extra < s.size();
    for (std::size_t k = 1; ok && k <= extra; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + k]);
      ok = (cb >> 6) == 2;
      c = (c << 6) | (cb & 0x3F);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Only one byte is skipped, so the byte that broke the sequence is tried again as a lead.
      ++i;
      continue;
    }
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

// The locale constructor throws when the system lacks the name, hence the fallback to the classic
// locale. The static locale keeps the returned facet alive.
const std::ctype<wchar_t>& wide_ctype() {
  static const std::locale loc = [] {
    try {
      return std::locale("C.UTF-8");
    } catch (...) {
      return std::locale::classic();
    }
  }();
  return std::use_facet<std::ctype<wchar_t>>(loc);
}

bool is_letter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return wide_ctype().is(std::ctype_base::alpha, static_cast<wchar_t>(c));
}

char32_t lower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return static_cast<char32_t>(wide_ctype().tolower(static_cast<wchar_t>(c)));
}

// Returns a view into the caller's text, which must outlive it.
std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A heading has two letters at least, or is a Roman movement number such as "V.".
bool heading_text(std::string_view t) {
  std::size_t letters = 0;
  for (char32_t c : decode(t))
    if (is_letter(c)) ++letters;
  if (letters >= 2) return true;
  // Reached with fewer than two letters, so it admits "V." while "IV." has already passed. The
  // size test refuses a lone ".", for which all_of would be true of nothing.
  if (t.size() <= 1 || t.back() != '.') return false;
  return std::all_of(t.begin(), t.end() - 1, [](char c) { return c == 'I' || c == 'V' || c == 'X'; });
}

// Digits only, with an optional leading "+", that fit in 32 bits.
std::optional<std::uint32_t> bar_number_of(std::string_view t) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + std::uint64_t(c - '0');
    // Tested after each digit, so v stays small enough for the next multiplication to fit in 64
    // bits, however long the text.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return std::uint32_t(v);
}

// A line of text, or a single run before joining, in points with y growing downwards.
struct TextLine {
  float left, right, top, bottom, size;
  std::string text;
};

// A total order that places NaN too, which std::sort needs to stay well defined.
bool float_less(float a, float b) { return std::strong_order(a, b) < 0; }

// Tempo words and metronome marks are refused because they too are printed above a staff.
bool heading_line(const TextLine& l) {
  const std::string_view t = trimmed(l.text);
  return !t.empty() && !tempo::has_tempo_word(t) && !tempo::parse_metronome(t) && heading_text(t);
}

// A page's title where the text under the music sets the median size: a lead sheet's lyrics are
// set at about the title's size over 1.4, so the 1.5 times rule misses it. The title is then the
// largest text above the page's first system, centred on the page, larger than anything else the
// page prints and a quarter larger than the median at least. A composer's or lyricist's name set
// at one side, or a subtitle under the title, never qualifies.
const TextLine* centred_title(const std::vector<TextLine>& lines, float W, float system_top, float median) {
  const TextLine* best = nullptr;
  float largest = 0;
  for (const TextLine& l : lines) {
    largest = std::max(largest, l.size);
    if (l.bottom < system_top && heading_line(l) && (!best || l.size > best->size)) best = &l;
  }
  // With a median of 12, a title of 16 misses the usual threshold of 18 but passes the 15 asked
  // here. Any larger line on the page, even below the music, rules the title out.
  if (!best || best->size < largest || best->size < 1.25f * median) return nullptr;
  const float centre = (best->left + best->right) / 2;
  return std::fabs(centre - W / 2) <= 0.05f * W ? best : nullptr;
}

}  // namespace

std::vector<SystemCues> page_systems(const primitives::PagePrimitives& prims, const PageNotation& reading) {
  const float W = reading.size_pts.first, H = reading.size_pts.second;
  std::vector<SystemCues> out;
  // Written as negations so that a NaN size is refused as well.
  if (!(W > 0) || !(H > 0) || reading.staves.empty()) return out;

  // Text lines from the runs not painted out.
  std::vector<TextLine> runs;
  for (const primitives::TextRun& r : prims.texts) {
    TextLine t{r.left * W, r.right * W, r.top * H, r.bottom * H, r.size * H, r.text};
    // One quad must hold both opposite corners of the run; a run covered only by two quads
    // together stays.
    const bool hidden = std::any_of(prims.painted_out.begin(), prims.painted_out.end(), [&](const primitives::Quad& q) {
      primitives::Quad pts;
      for (int k = 0; k < 4; ++k) pts[std::size_t(k)] = {q[std::size_t(k)].first * W, q[std::size_t(k)].second * H};
      return pdf::painted_out::inside(pts, {t.left, t.top}) && pdf::painted_out::inside(pts, {t.right, t.bottom});
    });
    if (!hidden) runs.push_back(std::move(t));
  }
  // Joining looks only at the last line made, so runs of one line must come next to each other,
  // left to right.
  std::stable_sort(runs.begin(), runs.end(), [](const TextLine& a, const TextLine& b) {
    if (std::strong_order(a.bottom, b.bottom) != 0) return float_less(a.bottom, b.bottom);
    return float_less(a.left, b.left);
  });
  std::vector<TextLine> lines;
  for (TextLine& r : runs) {
    if (!lines.empty()) {
      TextLine& last = lines.back();
      const float big = std::max(last.size, r.size);
      const float g = r.left - last.right;
      // For runs of size 10 on one baseline, a gap of 0.5 joins them directly, 3 joins them with a
      // space, and 9 starts a new line. The joined line keeps the bottom and size of its first
      // run.
      if (std::fabs(last.bottom - r.bottom) <= 0.3f * big && std::fabs(last.size - r.size) <= 0.2f * big &&
          g >= -0.2f * r.size && g <= 0.8f * r.size) {
        if (g > 0.1f * r.size) last.text += ' ';
        last.text += r.text;
        last.right = std::max(last.right, r.right);
        last.top = std::min(last.top, r.top);
        continue;
      }
    }
    lines.push_back(std::move(r));
  }
  float T = 0, median = 0;
  if (!lines.empty()) {
    std::vector<float> sizes;
    for (const TextLine& l : lines) sizes.push_back(l.size);
    std::sort(sizes.begin(), sizes.end(), float_less);
    // The upper middle for an even count: sizes 10, 10, 12, 20 give 12, and a threshold of 18.
    median = sizes[sizes.size() / 2];
    T = 1.5f * median;
  }
  std::vector<std::uint64_t> ids;
  for (const notation::Staff& s : reading.staves) ids.push_back(s.system);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  // The lowest staff edge of the system before; 0 also marks that no system has been handled yet.
  float previous_bottom = 0;
  for (std::uint64_t id : ids) {
    std::optional<std::size_t> top_staff;
    float right = 0, bottom = 0;
    std::vector<std::size_t> members;
    for (std::size_t k = 0; k < reading.staves.size(); ++k) {
      const notation::Staff& s = reading.staves[k];
      if (s.system != id) continue;
      members.push_back(k);
      if (!top_staff || s.top < reading.staves[*top_staff].top) top_staff = k;
      right = std::max(right, s.x1 * W);
      bottom = std::max(bottom, s.bottom * H);
    }
    // Always set, since each id was taken from a staff of this page.
    const notation::Staff& ts = reading.staves[*top_staff];
    const float top = ts.top * H, x0 = ts.x0 * W, top_bottom = ts.bottom * H;
    // The distance between two staff lines, the unit for the tolerances below: a staff 24 points
    // high gives 6.
    const float sp = (ts.bottom - ts.top) * H / 4;
    SystemCues cues;
    cues.top_staff = *top_staff;
    cues.x0 = ts.x0;

    const TextLine* heading = nullptr;
    for (const TextLine& l : lines) {
      if (!(previous_bottom < l.bottom && l.bottom < top && l.size >= T)) continue;
      if (!heading_line(l)) continue;
      // The lowest qualifying line wins, so a movement's heading beats a larger title above it.
      if (!heading || l.bottom >= heading->bottom) heading = &l;
    }
    // The fallback is for the first system only, where the page's title can stand.
    if (!heading && previous_bottom == 0) heading = centred_title(lines, W, top, median);
    if (heading) cues.heading = std::string(trimmed(heading->text));

    // The number nearest above the staff's start: a page number printed in the margin over it
    // (LilyPond's "2" at the head of its second page) stands further up.
    const TextLine* numbered = nullptr;
    for (const TextLine& l : lines) {
      if (!(l.bottom >= top - 5 * sp && l.bottom <= top + 0.5f * sp && l.left >= x0 - 4 * sp && l.left <= x0 + 8 * sp &&
            l.size < T))
        continue;
      if (bar_number_of(trimmed(l.text)) && (!numbered || l.bottom > numbered->bottom)) numbered = &l;
    }
    if (numbered) cues.bar_number = bar_number_of(trimmed(numbered->text));

    // Looks for a thick line at the system's right edge that spans at least the top staff. The
    // first one found decides, and the loop ends there.
    for (const auto& entry : prims.vline_widths) {
      const primitives::VLine& bar = entry.first;
      const float width = entry.second;
      const float bx = bar.x * W, upper = std::min(bar.y0, bar.y1) * H, lower = std::max(bar.y0, bar.y1) * H;
      if (!(std::fabs(bx - right) <= sp && upper <= top + 0.5f * sp && lower >= top_bottom - 0.5f * sp &&
            width >= 0.3f * sp))
        continue;
      // A final bar needs a thin line to the left of the thick one, clear of its half width and
      // within two spaces. Lines listed with a width of their own do not count as thin.
      const bool thin_beside = std::any_of(prims.vlines.begin(), prims.vlines.end(), [&](const primitives::VLine& v) {
        const float vx = v.x * W, vu = std::min(v.y0, v.y1) * H, vl = std::max(v.y0, v.y1) * H;
        if (!(vu <= top + 0.5f * sp && vl >= top_bottom - 0.5f * sp)) return false;
        const float left_by = bx - vx;
        if (!(left_by > width / 2 && left_by < 2 * sp)) return false;
        return std::none_of(prims.vline_widths.begin(), prims.vline_widths.end(),
                            [&](const auto& o) { return std::fabs(o.first.x * W - vx) < 0.1f; });
      });
      // An end repeat has the same thin and thick pair, so a repeat sign read there on any staff
      // of the system rules out a final bar.
      const bool repeat = std::any_of(reading.form.repeats.begin(), reading.form.repeats.end(), [&](const auto& r) {
        return r.end && std::find(members.begin(), members.end(), r.staff) != members.end() &&
               std::fabs(r.x * W - bx) <= 2 * sp;
      });
      cues.ends_final = thin_beside && !repeat;
      break;
    }
    out.push_back(std::move(cues));
    previous_bottom = bottom;
  }
  return out;
}

std::string header_key(std::string_view heading) {
  // "2. Andante con moto" gives "andanteconmoto".
  std::string out;
  for (char32_t c : decode(heading))
    if (is_letter(c)) base::append_utf8(out, lower(c));
  return out;
}

}  // namespace score_reader::movements
