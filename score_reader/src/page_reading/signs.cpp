/*
 * Turns the glyphs of one staff into clefs with their pitch references and into time signatures.
 * Digits are split by size: `clef_signs` measures the median head and handles digits below 0.8 of
 * it, as octave marks or as numbers beside notes, while `time_signs` takes the larger ones, given
 * that head size. Both set flags in the shared `used` but never read or clear them, so neither
 * skips a glyph because the other has claimed it.
 */
#include "score_reader/src/page_reading/signs.hpp"
#include "score_reader/src/staff_reading/model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace score_reader::page_reading {

using notation::G;
using symbols::Clef;
using symbols::SymbolKind;

namespace {

float cx(const G& g) { return g.x + g.width / 2; }
bool clef_of_kind(const G& g, Clef k) { return g.symbol.is(SymbolKind::Clef) && g.symbol.clef_kind() == k; }
bool less(float a, float b) { return layout::total_less(a, b); }

}  // namespace

// Works in two passes: the first notes which clef indexes carry an octave mark above or below, the
// second builds the signs with those shifts applied. Clefs come out in glyph order, not sorted by
// x.
Clefs clef_signs(std::span<const G> glyphs, const layout::StaffPt& staff, std::vector<bool>& used) {
  Clefs out;
  std::vector<float> sizes;
  for (const G& g : glyphs)
    if (staff_reading::is_head_glyph(g)) sizes.push_back(g.height);
  std::sort(sizes.begin(), sizes.end(), less);
  // Without heads the size stays 0: every digit is then passed over below, and `time_signs`, given
  // that 0, refuses none for its size.
  if (!sizes.empty()) out.head_size = sizes[sizes.size() / 2];
  const float sp = staff.space, top = staff.top, bottom = staff.bottom;
  std::vector<std::size_t> above, below;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const G& d = glyphs[i];
    if (d.symbol.is(SymbolKind::ClefOctave)) {
      bool up = d.y < top;
      for (std::size_t k = 0; k < glyphs.size(); ++k) {
        const G& c = glyphs[k];
        // An octave mark below the staff's top line attaches to G clefs only; above it, F clefs
        // qualify too.
        if (!(clef_of_kind(c, Clef::G) || (up && clef_of_kind(c, Clef::F)))) continue;
        if (std::fabs(cx(c) - cx(d)) < 1.5f * sp) {
          (up ? above : below).push_back(k);
          break;
        }
      }
      used[i] = true;
      continue;
    }
    if (!d.symbol.is(SymbolKind::Digit) || d.height >= 0.8f * out.head_size) continue;
    const bool eight = d.symbol.digit_value() == 8;
    std::optional<std::size_t> under;
    if (eight && d.y > bottom && d.y < bottom + 3.5f * sp)
      for (std::size_t k = 0; k < glyphs.size() && !under; ++k)
        if (clef_of_kind(glyphs[k], Clef::G) && std::fabs(cx(glyphs[k]) - cx(d)) < sp) under = k;
    bool done = false;
    if (eight && d.y > top - 3.5f * sp && d.y < top) {
      for (std::size_t k = 0; k < glyphs.size(); ++k) {
        const G& c = glyphs[k];
        if (!(clef_of_kind(c, Clef::G) || clef_of_kind(c, Clef::F)) || !(std::fabs(cx(c) - cx(d)) < sp)) continue;
        // Another glyph close beside the 8 at its height suggests a longer number, such as 18, so
        // the clef is not shifted. Clefs are left out of this test, since the one being marked
        // stands near by design.
        bool neighbour = false;
        for (std::size_t j = 0; j < glyphs.size() && !neighbour; ++j) {
          const G& o = glyphs[j];
          if (j == i || o.symbol.is(SymbolKind::Clef)) continue;
          neighbour = std::fabs(o.y - d.y) <= 0.6f * sp && std::fabs(cx(o) - cx(d)) <= 1.2f * sp;
        }
        if (!neighbour) {
          if (under)
            below.push_back(*under);
          else
            above.push_back(k);
          used[i] = true;
          done = true;
        }
        break;
      }
    }
    if (done) continue;
    if (under) {
      below.push_back(*under);
      used[i] = true;
      continue;
    }
    // A small digit beside a head is marked as used without giving any sign; one near no head
    // stays unmarked.
    for (const G& h : glyphs)
      if (staff_reading::is_head_glyph(h) && std::fabs(h.y - d.y) <= 1.5f * sp && cx(d) > h.x - 1.8f * sp &&
          cx(d) < h.x + h.width + 1.8f * sp) {
        used[i] = true;
        break;
      }
  }
  auto in = [](const std::vector<std::size_t>& v, std::size_t i) {
    return std::find(v.begin(), v.end(), i) != v.end();
  };
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const G& g = glyphs[i];
    if (g.symbol.is(SymbolKind::PercussionClef)) {
      bool one = staff.lines == 1;
      out.clefs.push_back(one ? ClefSign{g.x, Clef::PercussionOneLine, {30, 4}}
                              : ClefSign{g.x, Clef::Percussion, {32, 2}});
      continue;
    }
    if (!g.symbol.is(SymbolKind::Clef)) continue;
    Clef c = g.symbol.clef_kind();
    // Steps count from middle C at 28, so the default 32 is the G above it, on the second line (2
    // steps up). An octave moves the step by 7, giving 25 or 39, and leaves the line alone.
    ClefSign s{g.x, c, {32, 2}};
    switch (c) {
      case Clef::G:
        if (in(below, i))
          s = {g.x, Clef::G8vb, {25, 2}};
        else if (in(above, i))
          s = {g.x, Clef::G8va, {39, 2}};
        break;
      case Clef::G8vb: s.reference = {25, 2}; break;
      case Clef::G8va: s.reference = {39, 2}; break;
      case Clef::G15ma: s.reference = {46, 2}; break;
      case Clef::F: s.reference = in(above, i) ? std::pair{31, 6} : std::pair{24, 6}; break;
      case Clef::F8vb: s.reference = {17, 6}; break;
      case Clef::F8va: s.reference = {31, 6}; break;
      // A C clef can sit on any line, so its position comes from its height: with a space of 5 and
      // the bottom line at 100, a clef at y 90 gives 10 / 2.5 = 4, the middle line.
      case Clef::C: s.reference = {28, int32_t(std::round((bottom - g.y) / (sp * 0.5f)))}; break;
      case Clef::Percussion: s.reference = {32, 2}; break;
      case Clef::PercussionOneLine: s.reference = {30, 4}; break;
    }
    out.clefs.push_back(s);
  }
  return out;
}

// Stacked digits are gathered into groups by horizontal gaps, each group is split into two rows,
// and the rows are read as numbers. Common and cut signs are added afterwards.
std::vector<TimeSign> time_signs(std::span<const G> glyphs, const layout::StaffPt& staff, std::vector<bool>& used,
                                 float head_size) {
  const float sp = staff.space, top = staff.top, bottom = staff.bottom;
  std::vector<std::size_t> cand;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const G& g = glyphs[i];
    if (!g.symbol.is(SymbolKind::Digit) || g.height < 0.8f * head_size) continue;
    if (!(g.y > top - 0.5f * sp && g.y < bottom + 0.5f * sp + 0.1f)) continue;
    // A digit drawn twice in one place must count once, or a 4 would read as 44.
    bool twin = std::any_of(cand.begin(), cand.end(), [&](std::size_t e) {
      const G& o = glyphs[e];
      return o.symbol == g.symbol && std::fabs(o.x - g.x) < 0.1f * sp && std::fabs(o.y - g.y) < 0.1f * sp;
    });
    if (!twin) cand.push_back(i);
  }
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t i : cand) {
    if (groups.empty()) {
      groups.push_back({i});
      continue;
    }
    const G& last = glyphs[groups.back().back()];
    // The gap is measured from the digit added last, so grouping depends on glyph order. A lower
    // digit under an upper one gives a negative gap and stays in the group.
    if (glyphs[i].x - (last.x + last.width) >= sp)
      groups.push_back({i});
    else
      groups.back().push_back(i);
  }
  std::vector<TimeSign> out;
  for (const auto& grp : groups) {
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (std::size_t i : grp)
      if (!std::isnan(glyphs[i].y)) lo = std::min(lo, glyphs[i].y), hi = std::max(hi, glyphs[i].y);
    // A single row of digits has almost no vertical spread and is no time signature. The negated
    // test also drops a group with no usable y, where the spread is minus infinity.
    if (!(hi - lo >= sp)) continue;
    float mid = (lo + hi) / 2;
    std::vector<std::size_t> up, down;
    for (std::size_t i : grp) (glyphs[i].y < mid ? up : down).push_back(i);
    auto number = [&](std::vector<std::size_t> row) -> std::optional<uint32_t> {
      if (row.empty()) return std::nullopt;
      // Sorting by x makes the digits 1 and 2 read as 12, whatever their glyph order.
      std::stable_sort(row.begin(), row.end(),
                       [&](std::size_t a, std::size_t b) { return less(glyphs[a].x, glyphs[b].x); });
      uint32_t v = 0;
      for (std::size_t i : row) v = v * 10 + glyphs[i].symbol.digit_value();
      return v;
    };
    auto n = number(up), d = number(down);
    // The lower number must be a power of two. A refused group leaves its digits unmarked.
    if (!n || *n == 0 || !d || *d == 0 || (*d & (*d - 1)) != 0) continue;
    MeterSign m;
    m.length = Frac::make(*n, *d);
    // 6/8 gets the unit 1/8, and so does 3/8; 3/4 and 6/4 get none.
    if (*n % 3 == 0 && *d >= 8) m.unit = Frac::make(1, *d);
    m.beat_type = *d;
    out.push_back(TimeSign{glyphs[grp.front()].x, m});
    // Goes over all glyphs again so that the copies skipped as twins are marked too.
    for (std::size_t i : grp)
      for (std::size_t j = 0; j < glyphs.size(); ++j)
        if (glyphs[j].symbol == glyphs[i].symbol && std::fabs(glyphs[j].x - glyphs[i].x) < 0.1f * sp &&
            std::fabs(glyphs[j].y - glyphs[i].y) < 0.1f * sp)
          used[j] = true;
  }
  const float middle = (top + bottom) / 2;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const G& g = glyphs[i];
    bool common = g.symbol.is(SymbolKind::CommonTime), cut = g.symbol.is(SymbolKind::CutTime);
    if (!(common || cut) || !(std::fabs(g.y - middle) < sp)) continue;
    // Both signs give a length of one whole note; only the `cut` flag tells them apart.
    out.push_back(TimeSign{g.x, MeterSign{Frac::make(1, 1), std::nullopt, cut}});
    used[i] = true;
  }
  // Needed because the symbols were appended after all the numbers, whatever their x.
  std::stable_sort(out.begin(), out.end(), [](const TimeSign& a, const TimeSign& b) { return less(a.x, b.x); });
  return out;
}

}  // namespace score_reader::page_reading
