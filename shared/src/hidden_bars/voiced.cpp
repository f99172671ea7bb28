/*
 * Turns the played notes of a reading into the notes to sound, in two passes. The first walks the
 * notes in order, lowers those under a plain G clef unless told not to, and replaces each
 * ornamented note with the run of short notes that realize builds. The second puts the result in
 * onset order, because a run can reach past the onset of notes that came after it in the input.
 * Lengths and onsets stay fractions throughout, so the pieces of an ornament are laid end to end
 * without floating-point drift.
 */
#include "shared/src/hidden_bars/voiced.hpp"

#include <algorithm>
#include <utility>

namespace shared::hidden_bars {

using score_reader::Frac;
using score_reader::symbols::Ornament;

namespace {

// A zero denominator is read as 1, so a fraction is never made over zero.
Frac frac_of(std::uint32_t num, std::uint32_t den) { return Frac::make(num, den == 0 ? 1 : den); }
Frac min_of(Frac a, Frac b) { return Frac::compare(a, b) < 0 ? a : b; }
Frac times(Frac a, std::uint32_t k) { return Frac::nearest(std::uint64_t(a.num) * k, a.den); }

// Pitches below 12 have no octave beneath them and all become 0 rather than wrapping round to high
// values.
std::uint8_t lowered(std::uint8_t m) { return m >= 12 ? static_cast<std::uint8_t>(m - 12) : 0; }

}  // namespace

std::vector<ScoreNote> realize(const ScoreNote& note, Ornament kind, bool delayed, std::uint8_t upper,
                               std::uint8_t lower) {
  const Frac d = frac_of(note.dur_num, note.dur_den);
  const std::uint8_t main = note.midi;
  std::vector<std::pair<std::uint8_t, Frac>> entries;
  // A kind with no case here would leave the entries empty, and the note would vanish from the
  // output.
  switch (kind) {
    case Ornament::Trill: {
      // The comparison is strict: a length of exactly 1/16 already takes the finer 1/64 unit.
      const Frac unit = Frac::compare(d, Frac{1, 16}) > 0 ? Frac{1, 32} : Frac{1, 64};
      const std::uint64_t n = std::uint64_t(d.num) * unit.den / d.den;
      for (std::uint64_t i = 0; i < n; ++i) entries.emplace_back(i % 2 == 0 ? main : upper, unit);
      const Frac rest = d - times(unit, static_cast<std::uint32_t>(n));
      const bool rest_left = rest.num != 0;
      // A trill has to end on the main note. An odd count already does, so its last note absorbs
      // any remainder; an even count ends on the upper note, so a remainder becomes one more main
      // note. A length of 5/128 gives main 1/64, upper 1/64, main 1/128.
      if (n % 2 == 1 || rest_left) {
        if (n % 2 == 1)
          entries.back().second += rest;
        else
          entries.emplace_back(main, rest);
      } else if (n != 0) {
        // With nothing left over, the final upper note is dropped and its time given to the main
        // note before it: 1/4 makes eight 1/32 steps, then seven notes, the last 1/16 long.
        entries.pop_back();
        entries.back().second += unit;
      }
      // Reached only for a note of zero length, which is kept as it is.
      if (entries.empty()) entries.emplace_back(main, d);
      break;
    }
    case Ornament::Prall:
    case Ornament::Mordent: {
      const std::uint8_t a = kind == Ornament::Prall ? upper : lower;
      // The quarter-length cap leaves the last main note at least half the length: 1/4 splits into
      // 1/32, 1/32 and 3/16, while 1/16 splits into 1/64, 1/64 and 1/32.
      const Frac unit = min_of(d * Frac{1, 4}, Frac{1, 32});
      entries = {{main, unit}, {a, unit}, {main, d - times(unit, 2)}};
      break;
    }
    case Ornament::Turn:
    case Ornament::ReverseTurn: {
      const std::uint8_t a1 = kind == Ornament::Turn ? upper : lower;
      const std::uint8_t a2 = kind == Ornament::Turn ? lower : upper;
      if (delayed) {
        const Frac e = d * Frac{1, 8};
        entries = {{main, d * Frac{1, 2}}, {a1, e}, {main, e}, {a2, e}, {main, e}};
      } else {
        // A length of 1/4 gives three notes of 1/32 and a main note of 5/32; at 1/8 or shorter,
        // all four are equal.
        const Frac unit = min_of(d, Frac{1, 8}) * Frac{1, 4};
        entries = {{a1, unit}, {main, unit}, {a2, unit}, {main, d - times(unit, 3)}};
      }
      break;
    }
  }
  std::vector<ScoreNote> out;
  Frac at = frac_of(note.onset_num, note.onset_den);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ScoreNote n;
    n.onset_num = at.num;
    n.onset_den = at.den;
    n.dur_num = entries[i].second.num;
    n.dur_den = entries[i].second.den;
    n.midi = entries[i].first;
    n.ornament = i == 0 ? 0 : 1;
    // Slurs from outside stay joined to the two ends of the run, so the inner notes carry neither
    // flag.
    n.slur_in = i == 0 && note.slur_in;
    n.slur_out = i + 1 == entries.size() && note.slur_out;
    out.push_back(n);
    at += entries[i].second;
  }
  return out;
}

namespace {

// The played notes voiced, in their order.
std::vector<ScoreNote> voiced_unsorted(const std::vector<score_reader::hidden::HiddenNote>& played,
                                       bool keep_treble_octave) {
  std::vector<ScoreNote> out;
  out.reserve(played.size());
  for (const auto& p : played) {
    // Filled in place: a note put together aside and copied in waits on its own stores.
    ScoreNote& base = out.emplace_back();
    const Frac onset = frac_of(p.onset.num, p.onset.den), dur = frac_of(p.dur.num, p.dur.den);
    base.onset_num = onset.num;
    base.onset_den = onset.den;
    base.dur_num = dur.num;
    base.dur_den = dur.den;
    base.midi = p.midi;
    base.ornament = 0;
    base.slur_in = p.slur_in;
    base.slur_out = p.slur_out;
    const bool lower = p.clef == score_reader::symbols::Clef::G && !keep_treble_octave;
    if (lower) base.midi = lowered(base.midi);
    if (p.ornament) {
      auto orn = *p.ornament;
      if (lower) {
        orn.upper = lowered(orn.upper);
        orn.lower = lowered(orn.lower);
      }
      // Copied before the pop, since base refers to the element being removed.
      const ScoreNote note = base;
      out.pop_back();
      auto notes = realize(note, orn.kind, orn.delayed, orn.upper, orn.lower);
      out.insert(out.end(), notes.begin(), notes.end());
    }
  }
  return out;
}

void sort_by_onset(std::vector<ScoreNote>& out) {
  // By exact onset, compared crosswise (the products of 32-bit terms fit in 64 bits), so that no
  // fraction is reduced again on every comparison. The reading comes in that order unless an
  // ornament was realised or a treble note lowered: then the stable sort, else nothing to move.
  const auto before = [](const ScoreNote& a, const ScoreNote& b) {
    // Denominators of zero count as 1 here too, matching frac_of. For 1/3 against 1/4 the products
    // are 4 and 3, so 1/4 comes first.
    const std::uint64_t x = std::uint64_t{a.onset_num} * std::max<std::uint32_t>(b.onset_den, 1);
    const std::uint64_t y = std::uint64_t{b.onset_num} * std::max<std::uint32_t>(a.onset_den, 1);
    if (x != y) return x < y;
    return a.midi < b.midi;
  };
  if (!std::is_sorted(out.begin(), out.end(), before)) std::stable_sort(out.begin(), out.end(), before);
}

}  // namespace

std::vector<ScoreNote> voiced(const std::vector<score_reader::hidden::HiddenNote>& played, bool keep_treble_octave) {
  std::vector<ScoreNote> out = voiced_unsorted(played, keep_treble_octave);
  sort_by_onset(out);
  return out;
}

// The caller's vector is left empty, and swapping it with a temporary also gives back its
// capacity, which clear() would keep.
std::vector<ScoreNote> voiced(std::vector<score_reader::hidden::HiddenNote>&& played, bool keep_treble_octave) {
  std::vector<ScoreNote> out = voiced_unsorted(played, keep_treble_octave);
  // The played notes go before the sort takes its buffer: a long score's are megabytes.
  std::vector<score_reader::hidden::HiddenNote>().swap(played);
  sort_by_onset(out);
  return out;
}

}  // namespace shared::hidden_bars
