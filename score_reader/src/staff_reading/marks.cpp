/*
 * Finds bars of rest and ornaments among a staff's glyphs and strokes. Bar rests are gathered as
 * horizontal positions with the number printed above their bar, if one can be read; a measure
 * without notes can then become a silence of that many bars. Ornaments take three steps:
 * accidentals are tied to a nearby ornament, ornaments to a chord and its principal head, and from
 * both results the upper and lower neighbour pitches are formed. Distances scale with the frame's
 * sp, so the limits hold at any print size.
 */
#include "score_reader/src/staff_reading/marks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "score_reader/src/scene/page_scene.hpp"

namespace score_reader::staff_reading {

// A bar line exactly at x opens the bar instead of closing it, so neighbouring bars never share a
// position. With no bar line on one side, the frame's edge stands in.
std::pair<float, float> bar_around(float x, std::span<const float> bar_lines, const Frame& f) {
  float lo = f.left, hi = f.right;
  for (float b : bar_lines) {
    if (b <= x) lo = std::max(lo, b);
    if (b > x) hi = std::min(hi, b);
  }
  return {lo, hi};
}

BarRests bar_rests(std::span<const G> glyphs, std::span<const Item> items, std::span<const Beam> beams,
                   std::span<const Stroke> strokes, std::span<const float> bar_lines, const Frame& f) {
  BarRests out;
  float sp = f.sp, mid = f.middle();
  auto holds_chord = [&](float x) {
    const auto bar = bar_around(x, bar_lines, f);
    const float lo = bar.first, hi = bar.second;
    return std::any_of(items.begin(), items.end(),
                       [&](const Item& it) { return it.is_chord() && it.x >= lo && it.x < hi; });
  };
  std::vector<float> positions;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (!glyphs[i].symbol.is(SymbolKind::BarRest)) continue;
    // The glyph is taken even when its bar also holds a chord; that bar gets a fault and no
    // position.
    out.used.push_back(i);
    float cx = centre_x(glyphs[i]);
    if (holds_chord(cx))
      out.faults.push_back(Fault{cx, Unplayable::DoesNotFill, std::nullopt});
    else
      positions.push_back(cx);
  }
  for (const Beam& b : beams) {
    // Both ends must lie near the middle line, which turns away sloping beams and those off the
    // centre.
    bool on_middle = std::fabs(b.y0 - mid) <= 0.5f * sp && std::fabs(b.y1 - mid) <= 0.5f * sp;
    float cx = (b.x0 + b.x1) / 2;
    if (on_middle && std::fabs(b.x1 - b.x0) > 2 * sp && !holds_chord(cx)) positions.push_back(cx);
  }
  std::vector<Stroke> ends;
  for (const Stroke& s : strokes) {
    float len = s.bottom - s.top;
    // Short upright strokes centred on the middle line are candidates for the end strokes of a
    // wide rest.
    if (len > sp && len < 3 * sp && std::fabs((s.top + s.bottom) / 2 - mid) <= 0.5f * sp) ends.push_back(s);
  }
  std::sort(ends.begin(), ends.end(), [](const Stroke& a, const Stroke& b) { return float_less(a.x, b.x); });
  // Neighbouring strokes count as a pair if they are far enough apart and in the same bar; the
  // left one gives the position. A rest found both as a beam and as a pair of strokes is listed
  // twice, which does no harm: digits are gathered for the whole bar, so both entries get the same
  // count.
  for (std::size_t n = 1; n < ends.size(); ++n)
    if (ends[n].x - ends[n - 1].x > 2 * sp &&
        bar_around(ends[n].x, bar_lines, f) == bar_around(ends[n - 1].x, bar_lines, f) && !holds_chord(ends[n - 1].x))
      positions.push_back(ends[n - 1].x);

  std::sort(positions.begin(), positions.end());
  for (float p : positions) {
    auto [lo, hi] = bar_around(p, bar_lines, f);
    std::vector<std::size_t> digits;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const G& g = glyphs[i];
      // Digits must sit in the band just above the staff, at most 4 * sp over its top line.
      if (!g.symbol.is(SymbolKind::Digit) || !(g.y < f.top && g.y >= f.top - 4 * sp)) continue;
      float cx = centre_x(g);
      if (cx >= lo && cx < hi) digits.push_back(i);
    }
    std::sort(digits.begin(), digits.end(),
              [&](std::size_t a, std::size_t b) { return float_less(glyphs[a].x, glyphs[b].x); });
    std::optional<uint32_t> count;
    if (!digits.empty()) {
      uint64_t v = 0;
      bool ok = true;
      for (std::size_t n = 0; n < digits.size() && ok; ++n) {
        // A wide gap means the digits are not one number, so no count is given. The digits are
        // still marked as used.
        if (n > 0 && glyphs[digits[n]].x - glyphs[digits[n - 1]].x >= 2 * sp) ok = false;
        v = v * 10 + glyphs[digits[n]].symbol.digit_value();
        // Stopping at the first value past 32 bits also keeps the 64-bit sum from overflowing.
        if (v > UINT32_MAX) ok = false;
      }
      // A printed count of nought bars is no count: the bar must not read as a bar of no length.
      if (ok && v > 0) count = uint32_t(v);
    }
    out.used.insert(out.used.end(), digits.begin(), digits.end());
    out.counts.push_back({p, count});
  }
  return out;
}

void many_bars(notation::Music& music, const BarRests& rests, float left, float right, std::optional<Frac> bar_length) {
  std::vector<std::optional<uint32_t>> listed;
  for (const auto& [x, c] : rests.counts)
    if (x >= left && x < right) listed.push_back(c);
  if (listed.empty()) return;
  // A measure read without notes or held notes is turned into the Empty refusal first, so that it
  // and one already refused as Empty take the same path below.
  if (const auto* m = notation::reading_of(music); m && m->notes.empty() && m->held.empty())
    music = notation::refusal(Unplayable::Empty);
  if (!notation::is_refusal(music, Unplayable::Empty) || !bar_length) return;
  // The first entry is tested for a value before any later one is compared with it, so reading
  // *listed[0] is valid. A missing or differing count leaves the measure Empty.
  for (const auto& c : listed)
    if (!c || *c != *listed[0]) return;
  // A count of 4 in bars of 3/4 gives a silence of length 3. If the product cannot be represented,
  // the measure stays Empty.
  auto len = Frac::checked_mul(Frac::make(*listed[0], 1), *bar_length);
  if (!len) return;
  notation::MeasureMusic silence;
  silence.length = *len;
  music = notation::Ok{silence};
}

std::map<std::size_t, OrnamentSign> ornament_signs(std::span<const G> glyphs,
                                                   std::span<const std::size_t> free_accidentals, float sp) {
  std::map<std::size_t, OrnamentSign> out;
  for (std::size_t a : free_accidentals) {
    const G& acc = glyphs[a];
    std::optional<std::size_t> best;
    float best_d = 0;
    for (std::size_t o = 0; o < glyphs.size(); ++o) {
      const G& g = glyphs[o];
      if (!g.symbol.is(SymbolKind::Ornament) || !(std::fabs(centre_x(g) - centre_x(acc)) < 0.8f * sp)) continue;
      float d = std::fabs(g.y - acc.y);
      if (!(d < 6 * sp)) continue;
      // The vertically nearest ornament wins, and on a tie the one with the lower glyph index.
      if (!best || d < best_d) best = o, best_d = d;
    }
    if (best) out[a] = OrnamentSign{*best, alteration(acc.symbol.accidental_kind()), acc.y < glyphs[*best].y};
  }
  return out;
}

std::map<std::size_t, Attached> attach_ornaments(std::span<const G> glyphs, std::span<const Item> items, float sp,
                                                 std::vector<std::size_t>& used) {
  std::map<std::size_t, Attached> out;
  for (std::size_t o = 0; o < glyphs.size(); ++o) {
    const G& g = glyphs[o];
    if (!g.symbol.is(SymbolKind::Ornament)) continue;
    // Ornaments are marked as used before any chord is sought, so one that finds no chord is still
    // taken.
    used.push_back(o);
    // The vertical test: the principal note the ornament would belong to, and its distance.
    auto vertical = [&](const Item& it) -> std::optional<std::pair<std::size_t, float>> {
      std::size_t top = it.heads()[0], bottom = it.heads()[0];
      for (std::size_t h : it.heads()) {
        if (glyphs[h].y < glyphs[top].y) top = h;
        if (glyphs[h].y > glyphs[bottom].y) bottom = h;
      }
      // Coordinates grow downwards, so a positive difference to the top head puts the ornament
      // above the chord, and one to the bottom head puts it below. An ornament level with the
      // chord's heads fits neither case.
      float above = glyphs[top].y - g.y, below = g.y - glyphs[bottom].y;
      if (above > 0.5f * sp && above < 8 * sp) return std::pair{top, above};
      if (below > 0.5f * sp && below < 8 * sp) return std::pair{bottom, below};
      return std::nullopt;
    };
    std::optional<std::size_t> best;
    std::size_t best_head = 0;
    float best_d = 0;
    for (std::size_t n = 0; n < items.size(); ++n) {
      const Item& it = items[n];
      if (!it.is_chord() || it.heads().empty()) continue;
      float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
      for (std::size_t h : it.heads()) lo = std::min(lo, glyphs[h].x), hi = std::max(hi, right_edge(glyphs[h]));
      // First choice: chords whose heads overlap the ornament sideways, with a little slack. The
      // vertically nearest of them wins.
      if (!(g.x < hi + 0.3f * sp && right_edge(g) > lo - 0.3f * sp)) continue;
      auto v = vertical(it);
      if (!v) continue;
      if (!best || v->second < best_d) best = n, best_head = v->first, best_d = v->second;
    }
    bool delayed = false;
    // With no chord above or below it, the ornament goes to the closest chord on its left, within
    // 5 * sp, and is marked as delayed.
    if (!best) {
      for (std::size_t n = 0; n < items.size(); ++n) {
        const Item& it = items[n];
        if (!it.is_chord() || it.heads().empty()) continue;
        float d = centre_x(g) - it.x;
        if (!(d > 0 && d < 5 * sp)) continue;
        auto v = vertical(it);
        if (!v) continue;
        if (!best || it.x > items[*best].x) best = n, best_head = v->first;
      }
      delayed = true;
    }
    // A chord keeps one ornament: if several choose it, the one with the highest glyph index
    // replaces the others.
    if (best) out[*best] = Attached{g.symbol.ornament_kind(), delayed, o, best_head};
  }
  return out;
}

std::optional<notation::Ornamentation> auxiliary(const Attached& a, int32_t s, float chord_x,
                                                 const std::map<std::size_t, OrnamentSign>& signs,
                                                 const std::map<int32_t, int32_t>& memory, std::span<const KeyAt> keys,
                                                 std::span<const OttavaLine> ottavas) {
  // The alteration comes from the first source that has one: a sign printed at the ornament on
  // that side, then the alteration remembered for this exact step, then the key at the chord. If F
  // is the upper neighbour and the key sharpens it, F sharp results unless a sign or the memory
  // says otherwise.
  auto pitch = [&](int32_t step, bool above) -> std::optional<uint8_t> {
    std::optional<int32_t> alt;
    for (const auto& [acc, sign] : signs)
      if (sign.ornament == a.glyph && sign.above == above) alt = sign.alter;
    if (!alt) {
      auto m = memory.find(step);
      alt = m != memory.end() ? m->second : key_at(keys, chord_x)[std::size_t(degree_of(step))];
    }
    return midi_pitch(step, *alt, ottava_at(ottavas, chord_x));
  };
  auto up = pitch(s + 1, true), down = pitch(s - 1, false);
  if (!up || !down) return std::nullopt;
  return notation::Ornamentation{a.kind, a.delayed, *up, *down};
}

}  // namespace score_reader::staff_reading
