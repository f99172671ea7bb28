/*
 * Turns the vertical places of note heads and the accidentals around them into MIDI pitches, in
 * two stages. read_accidentals first gives each accidental of a staff one role: sign of a head,
 * part of the key, sign over a note, or stray. bar_pitches then walks the chords of one bar and
 * combines those results with clef, key and ottava, keeping the accidentals already met in the
 * bar. Both count pitch in diatonic steps, seven to an octave, so a sign and a head are compared
 * by step or by letter.
 */
#include "score_reader/src/staff_reading/pitch.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "score_reader/src/staff_reading/keys.hpp"

namespace score_reader::staff_reading {

namespace {
// Semitones above C of the seven degrees, C to B.
constexpr int32_t kScale[7] = {0, 2, 4, 5, 7, 9, 11};

// Rounds towards minus infinity, where plain division rounds towards zero: step -1 gives octave
// -1, and so degree 6 (B) in degree_of, not a negative index into kScale. Needs b > 0.
int32_t floor_div(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool listed(std::span<const std::size_t> v, std::size_t i) { return std::find(v.begin(), v.end(), i) != v.end(); }
}  // namespace

int32_t alteration(symbols::Accidental a) {
  switch (a) {
    case symbols::Accidental::Sharp: return 1;
    case symbols::Accidental::Flat: return -1;
    case symbols::Accidental::Natural: return 0;
    case symbols::Accidental::DoubleSharp: return 2;
    case symbols::Accidental::DoubleFlat: return -2;
  }
  return 0;
}

int32_t degree_of(int32_t step) { return step - 7 * floor_div(step, 7); }

// Step 0 is the C of MIDI 12. Step 30 with alter -1 gives 12 * 4 + 4 - 1 + 12 = 63, the E flat
// above middle C. The sum is made in 64 bits and checked before narrowing, so a result outside 0
// to 255 yields none instead of wrapping.
std::optional<uint8_t> midi_pitch(int32_t step, int32_t alter, int32_t octaves) {
  int64_t m = 12 * (int64_t(floor_div(step, 7)) + octaves) + kScale[degree_of(step)] + alter + 12;
  if (m < 0 || m > 255) return std::nullopt;
  return uint8_t(m);
}

// Counts half spaces up from the bottom line, eight steps below the top line; y grows downwards.
// With a space of 6, a head 12 above the bottom line is 4 steps up, on the middle line. The clef's
// own octave shift comes in semitones, so 12 becomes 7 steps.
int32_t head_step(float y, const Frame& f, symbols::Clef c) {
  int32_t bottom = notation::top_line_step(c) - 8;
  float half = f.sp / 2;
  int32_t up = half > 0 ? int32_t(std::lround((f.bottom - y) / half)) : 0;
  if (c == symbols::Clef::C) bottom += f.c_shift;
  return bottom + up + notation::clef_shift(c) / 12 * 7;
}

// The last match in the span wins, so the clefs must be sorted by x. A clef exactly at x does not
// count yet.
std::optional<symbols::Clef> clef_before(std::span<const ClefAt> clefs, float x) {
  std::optional<symbols::Clef> c;
  for (const ClefAt& e : clefs)
    if (e.x < x) c = e.clef;
  return c;
}

// Unlike a clef, a key standing exactly at x already applies. The keys must be in ascending x;
// with none at or before x, every degree stays unaltered.
Key key_at(std::span<const KeyAt> keys, float x) {
  Key k{};
  for (const KeyAt& e : keys)
    if (e.x <= x) k = e.alter;
  return k;
}

// Both ends of a line are inclusive, overlapping lines add up, and a line without a known shift is
// ignored.
int32_t ottava_at(std::span<const OttavaLine> lines, float x) {
  int32_t s = 0;
  for (const OttavaLine& o : lines)
    if (o.shift && o.x0 <= x && x <= o.x1) s += *o.shift;
  return s;
}

namespace {

// The accidental's right edge carried over a parenthesis and stacked signs to its right.
float extended_edge(std::span<const G> glyphs, std::size_t acc, float sp, bool* in_paren) {
  const G& a = glyphs[acc];
  float edge = right_edge(a);
  bool paren = false;
  for (const G& p : glyphs)
    if (p.symbol.is(SymbolKind::Paren) && std::fabs(p.y - a.y) <= 0.5f * sp && p.x > edge - 0.2f * sp &&
        p.x < edge + 0.5f * sp) {
      edge = std::max(edge, right_edge(p));
      paren = true;
    }
  if (paren) {
    bool grew = true;
    // Repeats until nothing extends the edge, because a glyph may be listed before the one that
    // brings it within reach. The edge strictly grows each round, so the loop ends.
    while (grew) {
      grew = false;
      for (const G& p : glyphs)
        if ((p.symbol.is(SymbolKind::Paren) || p.symbol.is(SymbolKind::Accidental)) &&
            std::fabs(p.y - a.y) <= 0.5f * sp && p.x > a.x && p.x < edge + 0.5f * sp && right_edge(p) > edge) {
          edge = right_edge(p);
          grew = true;
        }
    }
  }
  if (in_paren) *in_paren = paren;
  return edge;
}

// Steps lie half a space apart, so the 0.3 space tolerance in height keeps out heads on
// neighbouring steps. Among the heads that fit, the leftmost is taken.
std::optional<std::size_t> winner(std::span<const G> glyphs, const G& a, float edge, float sp) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const G& h = glyphs[i];
    if (!is_head_glyph(h) || std::fabs(h.y - a.y) > 0.3f * sp) continue;
    if (!(h.x > edge - 0.3f * sp && h.x < edge + 3 * sp)) continue;
    if (!best || float_less(h.x, glyphs[*best].x)) best = i;
  }
  return best;
}

}  // namespace

std::optional<std::size_t> accidental_head(std::span<const G> glyphs, std::size_t acc, float sp) {
  float edge = extended_edge(glyphs, acc, sp, nullptr);
  return winner(glyphs, glyphs[acc], edge, sp);
}

// The order of the passes matters: signs of heads are settled first, then the opening signature,
// then key changes, and only the remainder can be signs over notes or strays. Glyphs in
// `ornament_taken` are skipped throughout; those in `key_or_ornament` may join a key but never a
// head, and are left out of `used` unless a key takes them.
Accidentals read_accidentals(std::span<const G> glyphs, const Frame& f, std::span<const ClefAt> clefs,
                             std::span<const float> bar_lines, std::span<const float> item_xs,
                             std::span<const std::size_t> ornament_taken,
                             std::span<const std::size_t> key_or_ornament, bool capella) {
  Accidentals out;
  auto open = [&](std::size_t i) { return listed(key_or_ornament, i); };
  float sp = f.sp;
  // The x of the first head or rest. Without either it stays at the maximum, so every accidental
  // counts as standing before the music.
  float zone = std::numeric_limits<float>::max();
  for (const G& g : glyphs)
    if (g.symbol.is(SymbolKind::Head) || g.symbol.is(SymbolKind::Rest)) zone = std::min(zone, g.x);

  // Marks every head glyph drawn at the same spot, so that coinciding heads of two voices both
  // carry the alteration.
  auto give = [&](std::size_t head, int32_t alt) {
    const G& h = glyphs[head];
    for (std::size_t j = 0; j < glyphs.size(); ++j)
      if (is_head_glyph(glyphs[j]) && std::fabs(glyphs[j].x - h.x) <= 0.1f * sp &&
          std::fabs(glyphs[j].y - h.y) <= 0.1f * sp)
        out.heads[j] = alt;
  };
  auto degree_at = [&](const G& a) -> std::optional<int32_t> {
    // The small offset lets a clef at the very x of the sign count, since clef_before compares
    // strictly.
    auto c = clef_before(clefs, a.x + 0.01f);
    if (!c) return std::nullopt;
    return degree_of(head_step(a.y, f, *c));
  };
  auto small = [&](const G& a) { return capella && a.height < 0.8f * sp; };

  // None when the sign is more than two spaces beyond the staff or no clef stands before it.
  auto letter_of = [&](const G& a) -> std::optional<int32_t> {
    if (!(a.y > f.top - 2 * sp && a.y < f.bottom + 2 * sp)) return std::nullopt;
    return degree_at(a);
  };
  auto beside_head = [&](const G& s) {
    for (const G& h : glyphs)
      if (is_head_glyph(h) && std::fabs(h.y - s.y) <= 0.3f * sp && h.x - right_edge(s) > -0.3f * sp &&
          h.x - right_edge(s) < 0.8f * sp)
        return true;
    return false;
  };
  auto cautionary = [&](const G& s) {
    for (const G& p : glyphs)
      if (p.symbol.is(SymbolKind::Paren) && std::fabs(p.y - s.y) <= 0.5f * sp && p.x > right_edge(s) - 0.2f * sp &&
          p.x < right_edge(s) + 0.5f * sp)
        return true;
    return false;
  };

  // The accidentals of the first chord: stacked in columns, and pushed left by an arpeggio
  // between them and the heads, the farther columns stand more than a sign's width from the chord
  // but each reaches the column to its right. A sign counts when it stands on the step of one of
  // the chord's heads and its column touches the chord or a column already counted.
  std::map<std::size_t, std::size_t> stacked;  // accidental -> head
  if (zone < std::numeric_limits<float>::max()) {
    std::vector<std::size_t> chord;
    for (std::size_t h = 0; h < glyphs.size(); ++h)
      if (is_head_glyph(glyphs[h]) && glyphs[h].x < zone + 1.2f * sp) chord.push_back(h);
    std::vector<std::pair<std::size_t, std::size_t>> candidates;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const G& a = glyphs[i];
      if (!a.symbol.is(SymbolKind::Accidental) || listed(ornament_taken, i) || open(i) || small(a) || a.x >= zone)
        continue;
      for (std::size_t h : chord)
        if (std::fabs(glyphs[h].y - a.y) <= 0.3f * sp) {
          candidates.emplace_back(i, h);
          break;
        }
    }
    // Moves left from the chord as columns are accepted. With a space of 10 and the chord at 100,
    // a sign spanning 88 to 95 is accepted (100 < 103) and moves the reach to 88; one ending at 82
    // then passes too (88 < 90), though it would fail against the chord itself (100 < 90).
    float reach = zone;
    for (bool grew = true; grew;) {
      grew = false;
      for (const auto& [i, h] : candidates)
        if (!stacked.count(i) && reach < extended_edge(glyphs, i, sp, nullptr) + 0.8f * sp) {
          stacked[i] = h;
          reach = std::min(reach, glyphs[i].x);
          grew = true;
        }
    }
  }

  std::vector<Sign> head_signs, changes;
  std::vector<float> accidental_xs;
  // Kept in ascending glyph order, which the later insertion by lower_bound relies on.
  std::vector<std::size_t> loose;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const G& a = glyphs[i];
    if (!a.symbol.is(SymbolKind::Accidental) || listed(ornament_taken, i)) continue;
    if (open(i)) {
      // Only a key may take it from its ornament.
      if (small(a)) continue;
      if (a.x >= zone) {
        loose.push_back(i);
      } else if (auto l = letter_of(a)) {
        head_signs.push_back(Sign{i, *l, a.x, right_edge(a), a.symbol.accidental_kind(), true});
      }
      continue;
    }
    // Taken before the sign's role is known, so read_changes also sees the places of signs that
    // belong to heads.
    if (!small(a)) accidental_xs.push_back(a.x);
    bool paren = false;
    float edge = extended_edge(glyphs, i, sp, &paren);
    auto head = winner(glyphs, a, edge, sp);
    int32_t alt = alteration(a.symbol.accidental_kind());
    if (head && a.x < zone) {
      // Left of the first note the accidental may still be a key sign: it belongs to the note
      // only when the chord's left edge stands close to it.
      float left = glyphs[*head].x;
      // A head displaced to the left by a second in the chord counts as the chord's edge, although
      // the sign's own head stands farther right.
      for (const G& h : glyphs)
        if (is_head_glyph(h) && h.x < left && h.x >= glyphs[*head].x - 1.2f * sp &&
            std::fabs(h.y - glyphs[*head].y) <= 4 * sp)
          left = h.x;
      // With a space of 10 and the sign's edge at 50, a chord starting at 57 keeps the sign, while
      // one at 60 leaves it to the signature. A parenthesis settles it for the note at any
      // distance winner allows.
      if (!(left < edge + 0.8f * sp || paren)) head.reset();
    }
    // The column search overrides the distance test above, which a far column would fail.
    if (auto st = stacked.find(i); st != stacked.end()) head = st->second;
    if (head) {
      give(*head, alt);
      out.used.push_back(i);
      continue;
    }
    if (a.x < zone) {
      if (small(a)) {
        out.used.push_back(i);
        continue;
      }
      auto l = letter_of(a);
      if (l)
        head_signs.push_back(Sign{i, *l, a.x, right_edge(a), a.symbol.accidental_kind(), true});
      else
        out.used.push_back(i);  // beyond the staff or without a clef: no sign, and no note's either
      continue;
    }
    loose.push_back(i);
  }
  auto [head_key, head_glyphs] = signature(head_signs);
  // The lowest float as position makes the opening key apply at any x, and makes sure key_at finds
  // an entry.
  out.keys.push_back(KeyAt{std::numeric_limits<float>::lowest(), head_key});
  std::vector<bool> taken(glyphs.size(), false);
  for (std::size_t g : head_glyphs) taken[g] = true, out.used.push_back(g);
  // Signs left of the first note that are not of the signature: a stray, or a sign over a note.
  for (const Sign& s : head_signs)
    if (!taken[s.glyph]) loose.insert(std::lower_bound(loose.begin(), loose.end(), s.glyph), s.glyph);

  // Key changes: accidentals from the first note on that open a bar or close one, standing
  // beside no head and in no parenthesis.
  std::vector<float> heads_and_rests;
  for (const G& g : glyphs)
    if (g.symbol.is(SymbolKind::Head) || g.symbol.is(SymbolKind::Rest)) heads_and_rests.push_back(g.x);
  for (std::size_t i : loose) {
    const G& a = glyphs[i];
    if (a.x < zone || small(a)) continue;
    // Start of the sign's bar: the nearest bar line to its left, or the staff's left edge.
    float b0 = f.left;
    for (float b : bar_lines)
      if (b < a.x) b0 = std::max(b0, b);
    bool opened =
        std::any_of(heads_and_rests.begin(), heads_and_rests.end(), [&](float x) { return x >= b0 && x < a.x; });
    // Music already stands before the sign in its bar, so it can only be a change announced at the
    // bar's end: no head or rest may follow before the next bar line, and another accidental must
    // stand within two spaces. A lone sign there is not read as a key.
    if (opened) {
      float b1 = std::numeric_limits<float>::max();
      for (float b : bar_lines)
        if (b > a.x) b1 = std::min(b1, b);
      bool after =
          std::any_of(heads_and_rests.begin(), heads_and_rests.end(), [&](float x) { return x > a.x && x < b1; });
      bool neighbour = false;
      for (std::size_t m = 0; m < glyphs.size(); ++m)
        if (m != i && glyphs[m].symbol.is(SymbolKind::Accidental) && std::fabs(glyphs[m].x - a.x) < 2 * sp)
          neighbour = true;
      if (after || !neighbour) continue;
    }
    if (beside_head(a) || cautionary(a)) continue;
    auto l = letter_of(a);
    if (!l) continue;
    bool standalone = a.y > f.top - 0.6f * sp && a.y < f.bottom + 0.6f * sp && !accidental_head(glyphs, i, sp);
    changes.push_back(Sign{i, *l, a.x, right_edge(a), a.symbol.accidental_kind(), standalone});
  }
  (void)item_xs;
  // read_changes gets the signs from left to right; they were gathered in glyph order.
  std::stable_sort(changes.begin(), changes.end(),
                   [](const Sign& a, const Sign& b) { return float_less(a.left, b.left); });
  for (std::size_t g : read_changes(out.keys, changes, accidental_xs, sp)) taken[g] = true, out.used.push_back(g);

  // What is left is a sign over or under a note, or a stray.
  for (std::size_t i : loose) {
    if (taken[i] || open(i)) continue;
    const G& a = glyphs[i];
    bool outside = a.y > f.bottom + 0.4f * sp || a.y < f.top - 0.4f * sp;
    std::optional<std::size_t> over;
    // Picks the vertically nearest head whose centre is within 0.6 space sideways, less than eight
    // spaces away. A sign within the staff is not tried.
    if (outside) {
      float best = 8 * sp;
      for (std::size_t h = 0; h < glyphs.size(); ++h) {
        const G& g = glyphs[h];
        if (!is_head_glyph(g) || std::fabs(centre_x(g) - centre_x(a)) > 0.6f * sp) continue;
        float d = std::fabs(g.y - a.y);
        if (d < best) best = d, over = h;
      }
    }
    if (over) {
      // Kept apart from `heads` because bar_pitches applies such a sign to its own head without
      // carrying it through the bar.
      out.signs[*over] = alteration(a.symbol.accidental_kind());
      out.used.push_back(i);
      continue;
    }
    if (small(a)) {
      out.used.push_back(i);
      continue;
    }
    // Reported as a fault and still marked used, so each stray is accounted for once.
    out.faults.push_back(Fault{centre_x(a), Unplayable::StrayAccidental, std::pair{centre_x(a), a.y}});
    out.used.push_back(i);
  }
  // The opening key is left out of the sort and stays first; key_at needs the rest in ascending x.
  std::sort(out.keys.begin() + 1, out.keys.end(), [](const KeyAt& a, const KeyAt& b) { return a.x < b.x; });
  return out;
}

// Chords must come in playing order, since each accidental acts on the heads after it. A head
// without a clef or with a pitch out of range sets `no_pitch` and gets no entry, while the others
// are still read.
BarPitches bar_pitches(const PitchContext& c, std::span<const std::vector<std::size_t>> chords,
                       std::span<const std::pair<uint8_t, std::optional<int32_t>>> incoming) {
  BarPitches out;
  // Steps that had a sign over a note in this bar and no accidental of their own since.
  std::set<int32_t> signed_steps;
  for (const auto& chord : chords) {
    for (std::size_t h : chord) {
      const G& g = c.glyphs[h];
      auto clef = clef_before(c.clefs, g.x);
      if (!clef) {
        out.no_pitch = true;
        continue;
      }
      int32_t step = head_step(g.y, *c.frame, *clef);
      int32_t alt = 0;
      auto own = c.acc ? c.acc->heads.find(h) : std::map<std::size_t, int32_t>::const_iterator{};
      bool has_own = c.acc && own != c.acc->heads.end();
      auto sign = c.acc ? c.acc->signs.find(h) : std::map<std::size_t, int32_t>::const_iterator{};
      bool has_sign = c.acc && sign != c.acc->signs.end();
      if (!c.unpitched) {
        if (has_own) {
          // The memory is keyed by the full step, not the letter, so an accidental does not reach
          // the same letter in another octave.
          out.memory[step] = own->second;
          signed_steps.erase(step);
        }
        if (has_sign && !has_own) {
          // Counts only when the head has no accidental of its own, and is not written to the
          // memory.
          alt = sign->second;
          signed_steps.insert(step);
        } else {
          // It is unclear whether the earlier sign over a note still holds here, so the bar is
          // flagged and the pitch follows memory or key.
          if (!has_own && signed_steps.count(step)) out.ambiguous = true;
          auto m = out.memory.find(step);
          // An accidental earlier in the bar outranks the key: after a natural on an F in G major,
          // the memory gives 0 where the key gives 1.
          alt = m != out.memory.end() ? m->second : key_at(c.keys, g.x)[std::size_t(degree_of(step))];
        }
      }
      auto midi = midi_pitch(step, alt, ottava_at(c.ottavas, centre_x(g)));
      if (!midi) {
        out.no_pitch = true;
        continue;
      }
      // A note continued from the bar before keeps the pitch it had.
      for (const auto& [pitch, in_step] : incoming)
        if (pitch == *midi || (in_step && *in_step == step)) {
          midi = pitch;
          break;
        }
      out.midi[h] = *midi;
      out.step[h] = step;
    }
  }
  return out;
}

}  // namespace score_reader::staff_reading
