/*
 * Searches for ways to split one bar into three voices: stem-up chords go to voice 0, a tried
 * subset of the other chords to voice 2, and the chords left over to voice 1. For each subset, the
 * possible allocations of the rests are run through in turn. Each one is timed voice by voice and
 * then tested for length, column agreement and pitch order, with variant and columns choosing the
 * tests. Survivors are merged, sorted and collected, so the caller may get none, one or several.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "score_reader/src/staff_reading/separation.hpp"
#include "score_reader/src/staff_reading/separation_steps.hpp"

namespace score_reader::staff_reading {

std::vector<Reading> three_voices(Items items, std::optional<Frac> expected, const Accept& accept,
                                  const PitchMap& pitch, uint8_t variant, bool columns, float tol, bool option) {
  std::vector<Reading> out;
  auto stem_up_chord = [](const Item* it) { return it->is_chord() && it->up && *it->up; };
  std::vector<std::size_t> A, B;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item* it = items[i];
    if (!it->is_chord()) {
      B.push_back(i);
      continue;
    }
    if (stem_up_chord(it)) continue;
    bool take = columns || variant == 2;
    if (!take && variant == 1 && option) {
      auto mine = pitches_of(*it, pitch);
      for (const Item* o : items)
        if (stem_up_chord(o) && std::fabs(o->x - it->x) < tol && o->dur < it->dur && pitches_of(*o, pitch) == mine)
          take = true;
    }
    if (!take)
      for (std::size_t j = 0; j < items.size(); ++j) {
        const Item* o = items[j];
        if (j == i || stem_up_chord(o)) continue;
        float dx = o->x - it->x;
        // An item of another value in the same column, or less than three tolerances to the right,
        // makes this chord a candidate. With tol 5, a rest 12 to the right counts and one 12 to
        // the left does not.
        if ((std::fabs(dx) < tol || (dx > 0 && dx < 3 * tol)) && !(o->dur == it->dur)) take = true;
      }
    if (take) A.push_back(i);
  }
  bool any_up = std::any_of(items.begin(), items.end(), [](const Item* it) { return it->up && *it->up; });
  // The caps bound the search: 6 candidates give 63 subsets, and 8 rests give 3^8 = 6561
  // allocations for each, or 4^8 = 65536 when every rest may also be shared.
  if (A.empty() || A.size() > 6 || B.size() > 8 || !any_up) return out;
  std::vector<uint8_t> options(B.size(), 3);
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t i = 0; i < B.size(); ++i) {
    bool alone = true;
    for (std::size_t j = 0; j < B.size(); ++j)
      if (j != i && std::fabs(items[B[i]]->x - items[B[j]]->x) < tol) alone = false;
    // Choices 0 to 2 name the voice of a rest; 3 gives it to voices 0 and 1 together, open only to
    // a rest with no other rest in its column.
    if (columns && alone) options[i] = 4;
    for (std::size_t j = i + 1; j < B.size(); ++j)
      if (std::fabs(items[B[i]]->x - items[B[j]]->x) < tol) pairs.emplace_back(i, j);
  }
  std::vector<int> group(items.size(), -1);  // 2 for chords of the third voice, else -1
  std::vector<uint8_t> choice(B.size(), 0);
  for (uint32_t mask = 1; mask < (1u << A.size()); ++mask) {
    std::fill(group.begin(), group.end(), -1);
    for (std::size_t j = 0; j < A.size(); ++j)
      if ((mask >> j) & 1) group[A[j]] = 2;
    std::fill(choice.begin(), choice.end(), 0);
    while (true) {
      bool ok = true;
      if (columns)
        for (auto [i, j] : pairs)
          if (choice[i] == choice[j] || choice[i] == 3 || choice[j] == 3) ok = false;
      // A rest set on the upper or lower voice's side is not the other's, nor shared.
      for (std::size_t i = 0; i < B.size() && ok; ++i)
        if (const auto& side = items[B[i]]->side; side && (choice[i] == 3 || choice[i] == (*side ? 1 : 0))) ok = false;
      std::vector<const Item*> v[3];
      std::vector<const Item*> shared;
      if (ok) {
        std::size_t r = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
          const Item* it = items[i];
          if (!it->is_chord()) {
            // Rests come up here in the order B was filled, so r has to advance once for each of
            // them.
            uint8_t o = choice[r++];
            if (o == 3) {
              v[0].push_back(it), v[1].push_back(it), shared.push_back(it);
            } else {
              v[o].push_back(it);
            }
          } else if (group[i] == 2) {
            v[2].push_back(it);
          } else {
            v[stem_up_chord(it) ? 0 : 1].push_back(it);
          }
        }
        ok = !v[0].empty() && !v[1].empty() && !v[2].empty();
      }
      for (const Item* s : shared) {
        for (int k = 0; k < 2 && ok; ++k)
          ok = std::any_of(v[k].begin(), v[k].end(), [&](const Item* c) { return c->is_chord() && c->x < s->x - tol; });
      }
      std::optional<Reading> rd[3];
      std::optional<std::vector<Entry>> en[3];
      if (ok)
        for (uint8_t k = 0; k < 3 && ok; ++k) {
          std::stable_sort(v[k].begin(), v[k].end(), by_x);
          rd[k] = column_voice(v[k], k, std::nullopt, expected, pitch, tol);
          en[k] = entries_of(v[k], expected, tol);
          ok = rd[k] && en[k];
        }
      if (ok) {
        Frac T0 = rd[0]->length, T1 = rd[1]->length, T2 = rd[2]->length;
        bool shifted = false;
        if (variant == 0) {
          ok = T1 == T0;
        } else if (variant == 1) {
          // A short voice 1 is moved by its shortfall to end with voice 0, provided voice 2 fills
          // the bar: lengths of 3/4 and 1 give a shift of 1/4.
          if (T1 < T0 && T2 == T0) {
            ok = shift_by(*en[1], rd[1]->notes, T0 - T1);
            shifted = true;
          } else {
            ok = T1 == T0;
          }
        } else {
          ok = !v[1][0]->is_chord() &&
               std::any_of(v[1].begin(), v[1].end(), [](const Item* it) { return it->is_chord(); });
          const Entry* E = nullptr;
          if (ok) {
            const Entry& first = (*en[1])[0];
            for (const Entry& e : *en[0])
              if (!E && std::fabs(e.x - first.x) < tol) E = &e;
            if (!E)
              for (const Entry& e : *en[2])
                if (!E && std::fabs(e.x - first.x) < tol) E = &e;
            ok = E != nullptr;
            Frac D;
            // An anchor at the start of the bar leaves D at zero. A later one also needs an entry
            // of voice 2 at the same x and onset.
            if (ok && !(E->on == Frac{})) {
              ok = std::any_of(en[2]->begin(), en[2]->end(),
                               [&](const Entry& e) { return std::fabs(e.x - first.x) < tol && e.on == E->on; });
              D = E->on;
            }
            if (ok) {
              auto end = Frac::checked_add(T1, D);
              // With T0 of 1 and T1 of 3/4, entering at 1/4 ends exactly with voice 0, while
              // entering at 1/2 would end at 5/4 and is refused.
              ok = end && !(*end > T0) && !(*end < T0 && a_dot_short(v[1], v[1].size(), *end, T0));
              ok = ok && shift_by(*en[1], rd[1]->notes, D);
            }
          }
        }
        ok = ok && accept(T0) && !(T2 > T0) && !(T2 < T0 && a_dot_short(v[2], v[2].size(), T2, T0));
        for (int p = 0; p < 3 && ok; ++p)
          for (int q = p + 1; q < 3 && ok; ++q) ok = columns_agree(v[p], *en[p], v[q], *en[q], tol, false);
        // Each entry of voice 2 needs a partner in voice 0 or 1 at the same onset, level with it
        // or less than three tolerances to its right.
        if (ok)
          for (const Entry& e : *en[2]) {
            bool held = false;
            for (int k = 0; k < 2; ++k)
              for (const Entry& f : *en[k])
                held |= f.on == e.on && (std::fabs(f.x - e.x) < tol || (f.x > e.x && f.x - e.x < 3 * tol));
            if (!held) ok = false;
          }
        // Once voice 1 has been shifted, print order and time order must still agree: its entry
        // standing further right may not start earlier, and may share an onset only across a small
        // gap.
        if (ok && variant == 2)
          for (int k : {0, 2})
            for (const Entry& e : *en[k])
              for (const Entry& f : *en[1])
                if (f.x - e.x >= tol && (f.on < e.on || (f.on == e.on && f.x - e.x > 3.2f * tol))) ok = false;
        if (ok && variant == 1 && shifted) {
          const Entry& first = (*en[1])[0];
          ok = coincides(first, *en[0], tol) || coincides(first, *en[2], tol);
        }
        if (ok && columns) {
          auto below = [&](int hi, int lo) {
            for (const Timed& a : rd[hi]->notes)
              for (const Timed& b : rd[lo]->notes)
                if (a.ev.onset == b.ev.onset && a.ev.midi < b.ev.midi) return true;
            return false;
          };
          ok = !below(1, 2) && !below(0, 1);
        }
        if (ok) {
          Reading r{T0, rd[0]->notes};
          for (int k : {1, 2}) r.notes.insert(r.notes.end(), rd[k]->notes.begin(), rd[k]->notes.end());
          sort_notes(r.notes);
          add_unique(out, std::move(r));
        }
      }
      // Steps the choices like an odometer: with two rests of three options, (2, 0) becomes (0,
      // 1). Without rests d equals B.size() at once, so each subset is tried once.
      std::size_t d = 0;
      while (d < B.size() && ++choice[d] == options[d]) choice[d++] = 0;
      if (d == B.size()) break;
    }
  }
  return out;
}

}  // namespace score_reader::staff_reading
