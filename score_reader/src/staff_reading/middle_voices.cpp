/*
 * Reads a measure as three simultaneous layers by trying out assignments of its items. Layer 0
 * holds stem-up chords, layer 2 the other chords, and layer 1 a middle voice of stem-up chords
 * taken from layer 0. A bit mask picks the chords that move and a base-three code places the
 * rests. Where durations allow, whole ticks weed out assignments before they are timed note by
 * note. In falling-silent mode the middle voice starts with the others and may stop early;
 * otherwise it may enter late and ends with them.
 */
#include "score_reader/src/staff_reading/voices.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <tuple>
#include <unordered_set>

namespace score_reader::staff_reading {

namespace upper {

// Upper limit on the assignments tried: the non-empty sets of movable chords times 81, the ways to
// spread four rests over three layers. This gives 1023 * 81 = 82863, or 16383 * 81 = 1327023 when
// falling silent. Both factors repeat the limits on M and R in readings_with and must change with
// them.
uint64_t assignment_bound(bool falling_silent) {
  uint64_t masks = (uint64_t(1) << (falling_silent ? 14 : 10)) - 1;
  return masks * 81;
}

namespace {

// A reading's notes reduced to one hashable key: length, then every note's fields.
struct Key {
  std::vector<uint32_t> words;
  friend bool operator==(const Key&, const Key&) = default;
};
struct KeyHash {
  std::size_t operator()(const Key& k) const {
    // Colliding hashes do no harm, because the set also compares the full words.
    uint64_t h = 1469598103934665603ull;
    for (uint32_t w : k.words) h = (h ^ w) * 1099511628211ull;
    return std::size_t(h);
  }
};
// Notes enter the key in the order given, so they must be sorted first; otherwise equal readings
// would get different keys.
Key key_of(Frac len, const std::vector<Timed>& notes) {
  Key k;
  k.words.reserve(2 + notes.size() * 6);
  k.words.push_back(len.num);
  k.words.push_back(len.den);
  for (const Timed& t : notes) {
    k.words.insert(k.words.end(), {t.ev.midi, t.ev.voice, t.ev.onset.num, t.ev.onset.den, t.ev.dur.num, t.ev.dur.den});
  }
  return k;
}

}  // namespace

std::vector<Reading> readings(std::span<const Item* const> items, std::optional<Frac> expected,
                              const std::function<bool(Frac)>& accept, const PitchMap& pitch, bool falling_silent,
                              float u) {
  return readings_with(items, expected, accept, pitch, falling_silent, u, Duplicates::Hashed);
}

std::vector<Reading> readings_with(std::span<const Item* const> items, std::optional<Frac> expected,
                                   const std::function<bool(Frac)>& accept, const PitchMap& pitch, bool falling_silent,
                                   float u, Duplicates duplicates) {
  std::vector<Reading> out;
  std::vector<std::size_t> T, B, R, M;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item* it = items[i];
    if (!it->is_chord()) {
      R.push_back(i);
    } else if (it->up && *it->up) {
      T.push_back(i);
    } else if (it->up || falling_silent) {
      // In falling-silent mode a chord without a stem counts as a lower-layer chord.
      B.push_back(i);
    } else {
      return out;  // a chord without stem in late-entry mode
    }
  }
  for (std::size_t t : T) {
    // When falling silent, any stem-up chord may move to the middle. Otherwise it must stand
    // within 3 * u of a lower chord.
    bool near = falling_silent;
    for (std::size_t b : B) near |= std::fabs(items[t]->x - items[b]->x) < 3 * u;
    if (near) M.push_back(t);
  }
  std::size_t max_m = falling_silent ? 14 : 10;
  // The caps on M and R bound the work and keep the shift that builds the masks well within 32
  // bits.
  if (T.size() < 3 || B.empty() || M.empty() || M.size() > max_m || R.size() > 4) return out;
  for (std::size_t a = 0; a < T.size(); ++a)
    for (std::size_t b = a + 1; b < T.size(); ++b) {
      // Two stem-up chords close together that share a pitch rule out the whole search. Heads
      // without an entry in the pitch map are not compared.
      if (std::fabs(items[T[a]]->x - items[T[b]]->x) >= 3 * u) continue;
      for (std::size_t ha : items[T[a]]->heads())
        for (std::size_t hb : items[T[b]]->heads()) {
          auto pa = pitch.find(ha), pb = pitch.find(hb);
          if (pa != pitch.end() && pb != pitch.end() && pa->second == pb->second) return out;
        }
    }

  // Layer lengths in ticks of a common denominator, so that most assignments are turned down
  // without timing their layers note by note.
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return float_less(items[a]->x, items[b]->x); });
  // D becomes the common denominator. With an expected length of 3/4 and durations of 1/4 and
  // 1/12, it is 12, so the notes last 3 ticks and 1 tick and a whole rest, which takes the
  // expected length, lasts 9. A zero denominator, or D above 2^24, turns the tick test off; the
  // cap also keeps the products below within 64 bits.
  uint64_t D = expected ? expected->den : 1;
  bool fast = D != 0;
  for (const Item* it : items) {
    if (!fast || it->dur.den == 0) {
      fast = false;
      break;
    }
    D = std::lcm(D, uint64_t(it->dur.den));
    if (D > (uint64_t(1) << 24)) fast = false;
  }
  std::vector<uint64_t> ticks(items.size());
  if (fast)
    for (std::size_t i = 0; i < items.size(); ++i) {
      Frac d = items[i]->whole_rest() && expected ? *expected : items[i]->dur;
      ticks[i] = uint64_t(d.num) * (D / d.den);
    }
  // Caching the answer for one length works only if accept depends on nothing but the length it is
  // given.
  std::optional<std::pair<uint64_t, bool>> accepted;  // the last length asked of the caller's test
  // The whole test of an assignment in ticks, without building its notes: lengths, the shift of
  // a late middle voice, columns across layers, support of the middle voice and order across
  // layers. It turns down exactly what the note-by-note test below turns down, or less.
  std::vector<uint64_t> on_item(items.size());
  // Progress of the three layers: t is where the next column starts, on the onset of the current
  // column, end the latest end so far, and last the x of the item placed last.
  struct Run {
    uint64_t t[3] = {0, 0, 0}, on[3] = {0, 0, 0}, end[3] = {0, 0, 0};
    float last[3] = {0, 0, 0};
    bool any[3] = {false, false, false};
  };
  auto advance = [&](Run& r, const std::vector<uint8_t>& lay, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      std::size_t i = order[k];
      uint8_t v = lay[i];
      float x = items[i]->x;
      // An item closer than u to the previous one in its layer joins that column and shares its
      // onset. The first item of a column sets how far the layer moves on: with 3 ticks and then
      // 6, the next column starts 3 ticks later, while end already reaches 6.
      if (!(r.any[v] && std::fabs(x - r.last[v]) < u)) {
        r.on[v] = r.t[v];
        r.t[v] += ticks[i];
      }
      on_item[i] = r.on[v];
      r.end[v] = std::max(r.end[v], r.on[v] + ticks[i]);
      r.last[v] = x;
      r.any[v] = true;
    }
  };
  // Items before the first rest in x order keep their timing while only the rests move.
  std::size_t first_rest = order.size();
  for (std::size_t k = 0; k < order.size(); ++k)
    if (!items[order[k]]->is_chord()) {
      first_rest = k;
      break;
    }
  Run prefix;
  auto fits_fast = [&](const std::vector<uint8_t>& lay) {
    // Starts from a copy of the prefix, so one mask's shared start serves all its rest codes. The
    // onsets of those earlier items stay valid in on_item, because advance overwrites only items
    // from first_rest on.
    Run r = prefix;
    advance(r, lay, first_rest, order.size());
    const uint64_t* end = r.end;
    // The outer layers must end together, and the middle one no later; this also keeps the
    // subtraction for the shift from wrapping below zero.
    if (end[2] != end[0] || end[1] > end[0]) return false;
    if (!accepted || accepted->first != end[0]) accepted = std::pair{end[0], accept(Frac::nearest(end[0], D))};
    if (!accepted->second) return false;
    // A late middle voice is moved to end with the others: with outer layers of 12 ticks and a
    // middle of 9, it starts at tick 3.
    uint64_t shift = falling_silent ? 0 : end[0] - end[1];
    auto at = [&](std::size_t i) { return on_item[i] + (lay[i] == 1 ? shift : 0); };
    for (std::size_t p : order) {
      // Whole rests are left out, as their place on the page does not show when they begin.
      if (items[p]->whole_rest()) continue;
      for (std::size_t q : order) {
        if (lay[p] == lay[q] || items[q]->whole_rest()) continue;
        float dx = items[q]->x - items[p]->x;
        uint64_t op = at(p), oq = at(q);
        // Items in one column must start together, and an item further right may not start
        // earlier. An equal start is allowed up to 3.2 * u apart. Both orders of a pair are
        // visited, so testing positive distances is enough.
        if (std::fabs(dx) < u && op != oq) return false;
        if (dx >= u && (oq < op || (oq == op && dx > 3.2f * u))) return false;
      }
    }
    for (std::size_t m : order) {
      if (lay[m] != 1 || items[m]->whole_rest()) continue;
      bool held = false;
      // A middle item needs an item of another layer starting with it, printed less than 3 * u to
      // its left or at most u to its right.
      for (std::size_t o : order)
        if (lay[o] != 1 && !items[o]->whole_rest() && at(o) == at(m) && items[o]->x > items[m]->x - 3 * u &&
            items[o]->x <= items[m]->x + u)
          held = true;
      if (!held) return false;
      // A voice that falls silent needs this support for its first item alone.
      if (falling_silent) break;
    }
    return true;
  };

  std::unordered_set<Key, KeyHash> seen;
  uint32_t codes = 1;
  for (std::size_t j = 0; j < R.size(); ++j) codes *= 3;
  // The same column, order and support rules as in the tick test, on exact fractions, for measures
  // whose durations rule ticks out. The two must stay in step.
  auto placed_by_onsets = [&](const std::vector<std::size_t>(&lay)[3], const std::vector<Frac>(&at)[3]) {
    struct Entry {
      float x;
      Frac onset;
      uint8_t v;
    };
    std::vector<Entry> entries;
    for (uint8_t v = 0; v < 3; ++v)
      for (std::size_t n = 0; n < lay[v].size(); ++n)
        if (!items[lay[v][n]]->whole_rest()) entries.push_back({items[lay[v][n]]->x, at[v][n], v});
    bool placed = true;
    for (const Entry& p : entries)
      for (const Entry& q : entries) {
        if (p.v == q.v) continue;
        if (std::fabs(p.x - q.x) < u && !(p.onset == q.onset)) placed = false;
        if (q.x - p.x >= u) {
          if (q.onset < p.onset) placed = false;
          if (q.onset == p.onset && q.x - p.x > 3.2f * u) placed = false;
        }
      }
    if (!placed) return false;
    bool supported = true;
    bool first_only = falling_silent;
    bool first = true;
    for (const Entry& m : entries) {
      if (m.v != 1) continue;
      if (first_only && !first) break;
      first = false;
      bool s = false;
      for (const Entry& o : entries)
        if (o.v != 1 && o.onset == m.onset && o.x > m.x - 3 * u && o.x <= m.x + u) s = true;
      supported &= s;
    }
    return supported;
  };
  std::vector<uint8_t> layer(items.size());
  std::vector<std::size_t> lay[3];
  for (auto& l : lay) l.reserve(items.size());
  // Masks start at 1, because an empty middle voice is not a three-layer reading.
  for (uint32_t mask = 1; mask < (1u << M.size()); ++mask) {
    // The chords' layers are fixed by the mask; only the rests move in the inner loop.
    for (std::size_t i = 0; i < items.size(); ++i) layer[i] = items[i]->is_chord() ? 2 : 0;
    for (std::size_t t : T) layer[t] = 0;
    for (std::size_t j = 0; j < M.size(); ++j)
      if ((mask >> j) & 1) layer[M[j]] = 1;
    bool chord_in[3] = {false, false, false};
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i]->is_chord()) chord_in[layer[i]] = true;
    // Moving all the stem-up chords to the middle would leave layer 0 without a chord, so such
    // masks are skipped.
    if (!chord_in[0] || !chord_in[1] || !chord_in[2]) continue;
    if (fast) {
      prefix = Run{};
      advance(prefix, layer, 0, first_rest);
    }
    for (uint32_t code = 0; code < codes; ++code) {
      uint32_t c = code;
      // Each base-three digit of the code is one rest's layer: with two rests, code 5 puts the
      // first in layer 2 and the second in layer 1.
      for (std::size_t j = 0; j < R.size(); ++j, c /= 3) layer[R[j]] = uint8_t(c % 3);
      if (fast && !fits_fast(layer)) continue;
      for (auto& l : lay) l.clear();
      for (std::size_t i : order) lay[layer[i]].push_back(i);
      std::optional<Reading> timed[3];
      std::vector<Frac> at[3];
      bool ok = true;
      for (uint8_t v = 0; v < 3 && ok; ++v) {
        std::vector<const Item*> li;
        for (std::size_t i : lay[v]) li.push_back(items[i]);
        timed[v] = voice_events(li, v, expected, pitch, u);
        ok = timed[v].has_value();
        if (ok && !fast) {
          // Without the tick test the placement checks below need every item's onset.
          auto o = onsets(li, expected, u);
          ok = o.has_value();
          if (ok) at[v] = *o;
        }
      }
      if (!ok) continue;
      Frac t0 = timed[0]->length, t1 = timed[1]->length, t2 = timed[2]->length;
      // Lengths are checked again on the timed fractions, since this is the only length test when
      // ticks are off.
      if (!accept(t0) || !(t2 == t0) || t1 > t0) continue;
      if (!falling_silent) {
        Frac shift = t0 - t1;
        // Notes and item onsets must shift together, as the placement test below compares the
        // shifted onsets.
        for (Timed& n : timed[1]->notes) n.ev.onset = n.ev.onset + shift;
        for (Frac& o : at[1]) o = o + shift;
      }
      if (!fast && !placed_by_onsets(lay, at)) continue;
      Reading r{t0, timed[0]->notes};
      r.notes.insert(r.notes.end(), timed[1]->notes.begin(), timed[1]->notes.end());
      r.notes.insert(r.notes.end(), timed[2]->notes.begin(), timed[2]->notes.end());
      // Sorting gives equal sets of notes the same order whichever layers they came from, which
      // both duplicate tests rely on.
      sort_notes(r.notes);
      // Equal readings are dropped through a hash of their notes, so the check stays linear in
      // the number of readings kept.
      if (duplicates == Duplicates::Hashed) {
        // The set outlives the mask loop, so a repeat is caught across all assignments and the
        // first one found is kept.
        if (!seen.insert(key_of(r.length, r.notes)).second) continue;
      } else {
        // The other mode compares with each reading kept so far, so its cost grows with the square
        // of their number.
        bool again = std::any_of(out.begin(), out.end(), [&](const Reading& o) {
          return o.length == r.length && o.notes.size() == r.notes.size() &&
                 std::equal(o.notes.begin(), o.notes.end(), r.notes.begin(), same_note);
        });
        if (again) continue;
      }
      out.push_back(std::move(r));
    }
  }
  return out;
}

}  // namespace upper

}  // namespace score_reader::staff_reading
