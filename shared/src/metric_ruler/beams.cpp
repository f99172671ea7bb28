/*
 * Works out which neighbouring notes of a rail share a beam, and draws the result. Flags are kept
 * one per gap: flag k stands for the gap between notes k and k + 1, while overrides name a gap by
 * the onset of its later note. defaults fills the flags from beats and tuplets, joins lays the
 * overrides over them, beam_groups turns runs of set flags into note ranges, and beamed_layout
 * redraws those ranges. beam_gap_at yields the rail and onset that toggle_beam takes.
 */
#include "shared/src/metric_ruler/beams.hpp"

#include <algorithm>
#include <string>

#include "base/src/utf8.hpp"

namespace shared::metric_ruler_beams {

namespace {

std::size_t value_index(const RhythmNote& n) { return static_cast<std::size_t>(n.value); }
// The length before dot and tuplet are applied: an eighth has index 3, so 13440 >> 3 gives 1680
// ticks.
std::uint32_t plain_ticks(const RhythmNote& n) { return 13440u >> value_index(n); }

// The rail is cut to the bar first, so notes past the bar get no onset and cannot be beamed.
Onsets rail_onsets(const MetricRulerConfig& c, const CustomRhythm& r, Rail rail) {
  return onsets(metric_ruler::rail(r, c, rail));
}

const std::vector<std::pair<std::uint32_t, bool>>& list_of(const BeamOverrides& o, Rail rail) {
  return rail == Rail::Top ? o.top : o.bottom;
}

// The index of the first note with that onset.
std::optional<std::size_t> note_at(const Onsets& onsets, std::uint32_t onset) {
  for (std::size_t i = 0; i < onsets.size(); ++i)
    if (onsets[i].first == onset) return i;
  return std::nullopt;
}

}  // namespace

// NoteValue runs from long to short with the eighth at index 3, so a larger index means a shorter
// note.
bool beamable(const RhythmNote& a, const RhythmNote& b) {
  return !a.rest && !b.rest && value_index(a) >= 3 && value_index(b) >= 3;
}

// Returns one flag fewer than there are notes, and none for an empty or single-note rail.
std::vector<bool> defaults(RulerSubdivision subdivision, const Onsets& on) {
  const std::uint32_t beat = subdivision == RulerSubdivision::Compound ? 5040 : 3360;
  // Onset at which the unbroken run of one tuplet kind began. Two triplets in a row form a single
  // run, which the group length below divides again.
  std::vector<std::uint32_t> run_start(on.size(), 0);
  for (std::size_t i = 0; i < on.size(); ++i) {
    run_start[i] = i > 0 && on[i - 1].second.tuplet == on[i].second.tuplet ? run_start[i - 1] : on[i].first;
  }
  std::vector<bool> out;
  for (std::size_t k = 0; k + 1 < on.size(); ++k) {
    const RhythmNote& a = on[k].second;
    const RhythmNote& b = on[k + 1].second;
    bool beamed = beamable(a, b) && a.tuplet == b.tuplet;
    if (beamed) {
      if (a.tuplet == Tuplet::None) {
        // Integer division gives the beat number. With a beat of 3360, onsets 0 and 1680 are both
        // in beat 0 and join; 1680 and 3360 fall in beats 0 and 1 and do not.
        beamed = on[k].first / beat == on[k + 1].first / beat;
      } else {
        const std::uint32_t num = ratio(a.tuplet).first;
        // A full tuplet group lasts num plain values, but never less than a beat here. Eighth
        // quintuplets give 4 * 1680 = 6720, so five notes of 1344 ticks stay together across two
        // beats.
        const std::uint32_t group = std::max({beat, num * plain_ticks(a), num * plain_ticks(b)});
        const std::uint32_t start = run_start[k];
        // Counted from the start of the run, not of the bar, so a tuplet that begins off the beat
        // is not cut at the beat line.
        beamed = (on[k].first - start) / group == (on[k + 1].first - start) / group;
      }
    }
    out.push_back(beamed);
  }
  return out;
}

std::vector<bool> joins(RulerSubdivision subdivision, const Onsets& on, const BeamOverrides& overrides, Rail rail) {
  std::vector<bool> out = defaults(subdivision, on);
  // Entries are applied in list order, so the last one wins if an onset appears twice.
  for (const auto& [onset, joined] : list_of(overrides, rail)) {
    const auto i = note_at(on, onset);
    // An override whose onset no longer matches a note, names the first note, or touches a rest or
    // long note is passed over. A join may therefore cross a beat but never a rest.
    if (!i || *i == 0 || !beamable(on[*i - 1].second, on[*i].second)) continue;
    out[*i - 1] = joined;
  }
  return out;
}

std::vector<std::pair<std::size_t, std::size_t>> beam_groups(const MetricRulerConfig& config,
                                                             const CustomRhythm& rhythm, const BeamOverrides& overrides,
                                                             Rail rail) {
  const MetricRulerConfig c = config.sanitized();
  const auto j = joins(c.subdivision, rail_onsets(c, rhythm, rail), overrides, rail);
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t k = 0; k < j.size();) {
    if (!j[k]) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < j.size() && j[end]) ++end;
    // Joined gaps k to end - 1 connect notes k to end, hence end + 1 as the open bound. Flags
    // true, true, false give the range 0 to 3.
    out.emplace_back(k, end + 1);
    k = end;
  }
  return out;
}

// Returns the overrides with one gap flipped, or nothing when that onset has no gap that could
// carry a beam.
std::optional<BeamOverrides> toggle_beam(const MetricRulerConfig& config, const CustomRhythm& rhythm,
                                         const BeamOverrides& overrides, Rail rail, std::uint32_t onset) {
  const MetricRulerConfig c = config.sanitized();
  const Onsets on = rail_onsets(c, rhythm, rail);
  const auto i = note_at(on, onset);
  if (!i || *i == 0 || !beamable(on[*i - 1].second, on[*i].second)) return std::nullopt;
  const bool d = defaults(c.subdivision, on)[*i - 1];
  const bool now = joins(c.subdivision, on, overrides, rail)[*i - 1];
  BeamOverrides out = overrides;
  auto& list = rail == Rail::Top ? out.top : out.bottom;
  std::erase_if(list, [onset](const auto& p) { return p.first == onset; });
  // An entry is stored just where the new state differs from the default. Splitting a gap joined
  // by default adds (onset, false); flipping it again leaves only the removal above.
  if (!now != d) {
    list.emplace_back(onset, !now);
    std::sort(list.begin(), list.end());
  }
  return out;
}

// The point is in the layout's own coordinates, measured from the ruler's origin.
std::optional<std::pair<Rail, std::uint32_t>> beam_gap_at(const MetricRulerConfig& config, const CustomRhythm& rhythm,
                                                          float length, float size, RulerPoint point) {
  const MetricRulerConfig c = config.sanitized();
  const RulerLayout l = custom_layout(c, rhythm, length, size);
  const float s = clamp_size(size) / 12;
  for (Rail rail : {Rail::Top, Rail::Bottom}) {
    const LineTone tone = rail == Rail::Top ? LineTone::Upper : LineTone::Lower;
    std::vector<const RhythmGlyph*> glyphs;
    for (const auto& g : l.glyphs)
      if (g.tone == tone) glyphs.push_back(&g);
    const Onsets on = rail_onsets(c, rhythm, rail);
    // Glyphs and notes are matched by index, which holds only while their counts agree. The size
    // check also keeps front() off an empty list.
    if (glyphs.size() != on.size() || on.size() < 2) continue;
    const float gy = glyphs.front()->pos[1];
    // The band covers the glyph's 12 * s height on the side away from the rails, plus 2 * s at
    // either edge. At size 12 the top rail has gy = -33, so y runs from -47 to -31.
    const bool in_band = rail == Rail::Top ? point[1] >= gy - 12 * s - 2 * s && point[1] <= gy + 2 * s
                                           : point[1] >= gy - 2 * s && point[1] <= gy + 12 * s + 2 * s;
    if (!in_band) continue;
    for (std::size_t k = 0; k + 1 < on.size(); ++k) {
      if (point[0] > glyphs[k]->pos[0] && point[0] < glyphs[k + 1]->pos[0]) {
        if (beamable(on[k].second, on[k + 1].second)) return std::pair{rail, on[k + 1].first};
        // Onsets ascend, so no other gap on this rail can hold this x.
        break;
      }
    }
  }
  return std::nullopt;
}

RulerLayout beamed_layout(const MetricRulerConfig& config, const CustomRhythm& rhythm, const BeamOverrides& overrides,
                          float length, float size) {
  const MetricRulerConfig c = config.sanitized();
  RulerLayout l = custom_layout(c, rhythm, length, size);
  const float g = clamp_size(size), u = g / 4;
  std::vector<RhythmGlyph> all;
  for (Rail rail : {Rail::Top, Rail::Bottom}) {
    const LineTone tone = rail == Rail::Top ? LineTone::Upper : LineTone::Lower;
    std::vector<RhythmGlyph> glyphs;
    for (const auto& gl : l.glyphs)
      if (gl.tone == tone) glyphs.push_back(gl);
    const Onsets on = rail_onsets(c, rhythm, rail);
    if (glyphs.size() == on.size()) {
      // Dots are held apart until the groups are done, because inserting them at once would shift
      // the glyph indices that the groups refer to.
      std::vector<std::optional<RhythmGlyph>> dots(on.size());  // each after its notehead
      for (const auto& [first, last] : beam_groups(c, rhythm, overrides, rail)) {
        const float o = glyphs[first].pos[1];
        // H is the notehead end of the stem and F the beam end. F is g above H on both rails, so
        // stems point up on the bottom rail too.
        const float H = rail == Rail::Top ? o : o + g;
        const float F = rail == Rail::Top ? o - g : o;
        std::vector<float> stems;
        std::size_t most = 0;
        for (std::size_t i = first; i < last; ++i) {
          const float x = glyphs[i].pos[0];
          glyphs[i] = RhythmGlyph{base::utf8_of(0xE0A4), {x, H}, g, false, tone};
          if (on[i].second.dotted) {
            dots[i] = RhythmGlyph{base::utf8_of(0xE1E7), {x + 1.09f * u, H - 0.3f * u}, g, false, tone};
          }
          const float sx = x + 0.53f * u;
          stems.push_back(sx);
          l.lines.push_back({{sx, H - 0.6f * u}, {sx, F}, 0.12f * u, tone});
          // Index minus 2 is the number of beams: one for an eighth, two for a sixteenth. Notes in
          // a group have index 3 or more, so this cannot wrap.
          most = std::max(most, value_index(on[i].second) - 2);
        }
        // Each level n is drawn over the runs of notes that need more than n beams, one level
        // below the other towards the noteheads.
        for (std::size_t n = 0; n < most; ++n) {
          const float y = F + 0.25f * u + 0.75f * u * float(n);
          for (std::size_t i = first; i < last;) {
            if (value_index(on[i].second) - 2 <= n) {
              ++i;
              continue;
            }
            std::size_t j = i;
            while (j + 1 < last && value_index(on[j + 1].second) - 2 > n) ++j;
            const float a = stems[i - first], b = stems[j - first];
            // A note alone at its level gets a short stub instead: to the right if it opens the
            // group, otherwise to the left. In a dotted eighth and sixteenth, the sixteenth's
            // second beam is a stub pointing left.
            if (j > i) {
              l.lines.push_back({{a - 0.06f * u, y}, {b + 0.06f * u, y}, 0.5f * u, tone});
            } else if (i == first) {
              l.lines.push_back({{a - 0.06f * u, y}, {a - 0.06f * u + 1.18f * u, y}, 0.5f * u, tone});
            } else {
              l.lines.push_back({{a + 0.06f * u - 1.18f * u, y}, {a + 0.06f * u, y}, 0.5f * u, tone});
            }
            i = j + 1;
          }
        }
      }
      for (std::size_t i = 0; i < glyphs.size(); ++i) {
        all.push_back(glyphs[i]);
        if (dots[i]) all.push_back(*dots[i]);
      }
    } else {
      all.insert(all.end(), glyphs.begin(), glyphs.end());
    }
  }
  // Glyphs with a tone other than Upper or Lower would be lost here; rail_glyphs gives its glyphs
  // just those two.
  l.glyphs = std::move(all);
  return l;
}

}  // namespace shared::metric_ruler_beams
