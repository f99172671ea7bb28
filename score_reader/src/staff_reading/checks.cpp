/*
 * Answers small questions about a bar from positions, stem directions and durations, and picks out
 * the items, stems or accidentals that pass. The functions share no state and stand alone, except
 * that the search for a fitting length counts pitches through distinct_pitches. Items and
 * accidentals come back as indices into the caller's lists, so they hold only until those lists
 * are renumbered. Limits are mainly multiples of the staff space, which lets them follow the size
 * of the staff.
 */
#include "score_reader/src/staff_reading/checks.hpp"

#include <algorithm>
#include <cmath>

#include "score_reader/src/scene/page_scene.hpp"

namespace score_reader::staff_reading {

bool triplet_set_fits(std::span<const std::size_t> set, std::span<const Item> items, float left, float right,
                      float sp) {
  std::vector<std::optional<bool>> dirs;
  std::vector<Frac> durs;
  std::vector<float> xs;
  for (std::size_t n : set) {
    // One index out of range refuses the whole set, unlike items_by, which skips such an index and
    // goes on.
    if (n >= items.size()) return false;
    dirs.push_back(items[n].up);
    durs.push_back(items[n].dur);
    xs.push_back(items[n].x);
  }
  std::stable_sort(xs.begin(), xs.end(), float_less);
  std::vector<float> starts;
  // With the positions sorted, every third one opens a triple: x of 10, 20, 30, 40, 50 and 60
  // gives starts at 10 and 40.
  for (std::size_t k = 0; k < xs.size(); k += 3) starts.push_back(xs[k]);
  for (std::size_t n = 0; n < items.size(); ++n) {
    const Item& it = items[n];
    // Rests and the set's own members do not count against it. The left edge is included and the
    // right one is not, so a chord exactly on a shared edge is tested in one bar only.
    if (!(it.x >= left && it.x < right) || !it.is_chord() || std::find(set.begin(), set.end(), n) != set.end())
      continue;
    if (std::find(dirs.begin(), dirs.end(), it.up) != dirs.end()) {
      const bool at_start =
          std::any_of(starts.begin(), starts.end(), [&](float s) { return std::fabs(it.x - s) < 0.5f * sp; });
      // For a set of eighths the other chord must last at least 3/8: a dotted quarter passes and a
      // plain quarter refuses the set.
      const bool long_enough =
          std::all_of(durs.begin(), durs.end(), [&](Frac d) { return !(it.dur < d * Frac::make(3, 1)); });
      if (!at_start || !long_enough) return false;
    }
    // This test covers both stem directions. A chord that passed the one above is already three
    // times too long to match a positive duration, so in practice it decides the chords stemmed
    // another way: a single further eighth refuses a set of eighths.
    if (std::find(durs.begin(), durs.end(), it.dur) != durs.end()) return false;
  }
  return true;
}

std::vector<std::size_t> items_of_bar(std::span<const Item> items, float left, float right, float sp, bool wide_margin,
                                      std::span<const std::pair<float, std::optional<bool>>> taken,
                                      const std::set<std::size_t>& excluded) {
  std::vector<std::size_t> out;
  for (std::size_t n = 0; n < items.size(); ++n) {
    const Item& it = items[n];
    // With a space of 10 and the left edge at 100, an item at 92 is outside the usual margin,
    // which ends at 97, but a wide margin takes it in if its stem is up, since the limit moves to
    // 90.
    float m1 = 0.3f * sp, m2 = 0.3f * sp;
    if (wide_margin && it.up == std::optional<bool>(true))
      m1 = sp;
    else if (wide_margin && it.up == std::optional<bool>(false))
      m2 = sp;
    if (!(it.x > left - m1 && it.x < right + m2)) continue;
    // The margins of neighbouring bars overlap, so an item near a bar line could otherwise be
    // counted in both. The match is by x and stem direction, not index, and two items without a
    // known stem count as having the same direction.
    const bool was_taken = std::any_of(taken.begin(), taken.end(), [&](const auto& t) {
      return t.second == it.up && std::fabs(t.first - it.x) < 0.1f;
    });
    if (was_taken || excluded.count(n)) continue;
    out.push_back(n);
  }
  return out;
}

std::vector<std::size_t> items_by(std::span<const Item> items, std::span<const std::size_t> indices,
                                  std::optional<bool> direction, bool short_only) {
  std::vector<std::size_t> out;
  for (std::size_t n : indices) {
    if (n >= items.size()) continue;
    const Item& it = items[n];
    if (direction && it.up != direction) continue;
    if (short_only && !(it.dur < Frac::make(1, 4))) continue;
    out.push_back(n);
  }
  return out;
}

std::optional<std::pair<std::size_t, std::size_t>> parenthesised(std::span<const G> glyphs, std::size_t head,
                                                                 float sp) {
  if (head >= glyphs.size()) return std::nullopt;
  const G& h = glyphs[head];
  auto on_line = [&](const G& p) { return p.symbol.is(SymbolKind::Paren) && std::fabs(p.y - h.y) < 0.6f * sp; };
  std::optional<std::size_t> left;
  // The left parenthesis is judged by its right edge: for a head at x 100 and a space of 10 that
  // edge must lie between 75 and 102. The first match in glyph order wins.
  for (std::size_t i = 0; i < glyphs.size() && !left; ++i)
    if (on_line(glyphs[i]) && right_edge(glyphs[i]) > h.x - 2.5f * sp && right_edge(glyphs[i]) < h.x + 0.2f * sp)
      left = i;
  if (!left) return std::nullopt;
  const float r = right_edge(h);
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    if (on_line(glyphs[i]) && glyphs[i].x > r - 0.2f * sp && glyphs[i].x < r + sp) return std::pair(*left, i);
  return std::nullopt;
}

std::vector<Stroke> cue_stems(std::span<const Stroke> lines, const Frame& f, std::span<const float> bar_lines,
                              std::span<const G> glyphs, float reference_length, std::span<const Stroke> taken,
                              std::span<const Beam> beams) {
  const float sp = f.sp;
  std::vector<float> sizes;
  for (const G& g : glyphs)
    if (is_head_glyph(g)) sizes.push_back(g.height);
  const float full = full_size(std::move(sizes));
  auto stem_x = [](const G& g) { return g.width2 > 0 ? g.x + g.width2 : g.x + g.width; };
  std::vector<Stroke> out;
  for (const Stroke& s : lines) {
    const float len = s.bottom - s.top;
    // A beam sloping over a run of cue notes shortens the stems it meets, down to about half the
    // usual length; a line that short is a stem only with a beam at its far end.
    if (!(len >= 0.5f * reference_length && len < 1.5f * reference_length)) continue;
    if (!(s.x > f.left && s.x < f.right + 1)) continue;
    if (std::any_of(bar_lines.begin(), bar_lines.end(), [&](float b) { return std::fabs(b - s.x) <= 0.2f; })) continue;
    auto small_at = [&](float end) -> const G* {
      for (const G& g : glyphs)
        if (is_head_glyph(g) && g.height < 0.8f * full && std::fabs(g.y - end) < 0.4f * sp) return &g;
      return nullptr;
    };
    const G* head = small_at(s.top);
    // The beam test below needs the end away from the head. If no small head is at the top, the
    // only other place is the bottom, so the top is already the right far end.
    const float far_end = head ? s.bottom : s.top;
    if (!head) head = small_at(s.bottom);
    if (!head) continue;
    // With a reference length of 30, lines from 15 to just under 27 need a beam within half a
    // space of the far end; lines from 27 to just under 45 pass without one.
    if (len < 0.9f * reference_length && std::none_of(beams.begin(), beams.end(), [&](const Beam& b) {
          return beam_over(b, s.x, 0.5f) && std::fabs(beam_y(b, s.x) - far_end) <= 0.5f * sp;
        }))
      continue;
    if (!(std::fabs(s.x - stem_x(*head)) < 0.3f * sp || std::fabs(s.x - right_edge(*head)) < 0.3f * sp ||
          std::fabs(s.x - head->x) < 0.3f * sp))
      continue;
    if (std::find(taken.begin(), taken.end(), s) != taken.end()) continue;
    out.push_back(s);
  }
  return out;
}

std::vector<std::size_t> accidentals_after_music(std::span<const std::size_t> accidentals,
                                                 const std::map<std::size_t, OrnamentSign>& ornament_accidentals,
                                                 std::span<const G> glyphs, std::span<const float> bar_lines,
                                                 const Frame& f) {
  std::vector<std::size_t> out;
  for (std::size_t a : accidentals) {
    if (a >= glyphs.size()) continue;
    // Only accidentals owned by an ornament are tested; the others are kept as they are.
    if (ornament_accidentals.count(a)) {
      const float ax = glyphs[a].x;
      float start = f.left;
      for (float b : bar_lines)
        if (b < ax) start = std::max(start, b);
      // With a space of 10, a bar line at 150 and the accidental at 200, a head at 180 drops it,
      // while one at 196 does not, being past the limit of 195.
      const bool after = std::any_of(glyphs.begin(), glyphs.end(), [&](const G& g) {
        return is_head_glyph(g) && g.x > start && g.x < ax - 0.5f * f.sp;
      });
      if (after) continue;
    }
    out.push_back(a);
  }
  return out;
}

std::set<uint8_t> distinct_pitches(const notation::MeasureMusic& m) {
  std::set<uint8_t> out;
  for (const auto& n : m.notes) out.insert(n.midi);
  for (const auto& n : m.held) out.insert(n.midi);
  return out;
}

std::optional<std::pair<Frac, notation::MeasureMusic>> first_fitting_length(
    std::span<const Frac> lengths, const std::function<std::optional<notation::MeasureMusic>(Frac)>& read,
    bool single_pitch) {
  for (Frac len : lengths) {
    auto m = read(len);
    if (!m) continue;
    // Too many pitches rules out this length only, and the search goes on. The order of the
    // lengths therefore decides between several that fit, and a reading without notes passes.
    if (single_pitch && distinct_pitches(*m).size() > 1) continue;
    return std::pair(len, std::move(*m));
  }
  return std::nullopt;
}

}  // namespace score_reader::staff_reading
