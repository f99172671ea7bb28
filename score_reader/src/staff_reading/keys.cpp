/*
 * Reads accidental signs as key signatures, at the head of a staff line and where the key changes
 * further along. Both readers share the letter tables, because a sign counts by its place in the
 * order of sharps or flats. The head reader builds a key from nothing. The change reader splits
 * its candidates into close runs, tests each against the key in force there and appends the
 * accepted ones to the caller's list. Later runs look the key up in that same list, so candidates
 * must come from left to right.
 */
#include "score_reader/src/staff_reading/keys.hpp"

#include <algorithm>

namespace score_reader::staff_reading {

namespace {

using symbols::Accidental;

// Letters count from C = 0, so 3, 0, 4 reads F, C, G. The flats run through the same letters
// backwards.
constexpr int32_t sharp_order[7] = {3, 0, 4, 1, 5, 2, 6};
constexpr int32_t flat_order[7] = {6, 2, 5, 1, 4, 0, 3};

// Any kind but a sharp gets the order of flats, so both callers rule out other kinds first.
const int32_t* order_of(Accidental k) { return k == Accidental::Sharp ? sharp_order : flat_order; }

}  // namespace

std::pair<Key, std::vector<std::size_t>> signature(std::span<const Sign> signs) {
  Key alter{};
  std::vector<std::size_t> glyphs;
  if (signs.empty()) return {alter, glyphs};
  Accidental kind = signs[0].kind;
  if (kind != Accidental::Sharp && kind != Accidental::Flat) return {alter, glyphs};
  const int32_t* order = order_of(kind);
  // n stops at the first letter of the order without a sign: sharps on F, C and D give n = 2
  // because G is missing, and the D is left to the run below.
  std::size_t n = 0;
  while (n < 7 &&
         std::any_of(signs.begin(), signs.end(), [&](const Sign& s) { return s.kind == kind && s.letter == order[n]; }))
    ++n;
  for (std::size_t k = 0; k < n; ++k) alter[std::size_t(order[k])] = alteration(kind);
  // Signatures that mix sharps and flats, or skip a letter of the order (the modes of folk
  // tunes: D phrygian with a raised F, C with sharps on F, C and A), print their signs in one
  // close run: every sharp or flat of the run that holds the signature's first sign alters its
  // letter too, so the key's own signs are neither stray accidentals nor read natural.
  std::vector<const Sign*> run;
  for (const Sign& s : signs)
    if (s.kind == Accidental::Sharp || s.kind == Accidental::Flat) run.push_back(&s);
  std::stable_sort(run.begin(), run.end(), [](const Sign* a, const Sign* b) { return a->left < b->left; });
  // The kind test above puts signs[0] in the run, so the search succeeds and first + 1 is valid.
  // The run holds pointers into signs because signs are matched by address here and again below.
  const auto first = std::find(run.begin(), run.end(), &signs[0]);
  auto lo = first, hi = first + 1;
  // Two neighbours are close when the gap between them is under one and a half times the width of
  // the left one.
  auto close = [](const Sign* a, const Sign* b) { return b->left - a->right < 1.5f * (a->right - a->left); };
  while (lo != run.begin() && close(*(lo - 1), *lo)) --lo;
  while (hi != run.end() && close(*(hi - 1), *hi)) ++hi;
  // A letter that already has an alteration keeps it, so a contradicting sign in the run changes
  // nothing, and its glyph is not reported as part of the key.
  for (auto it = lo; it != hi; ++it)
    if (alter[std::size_t((*it)->letter)] == 0) alter[std::size_t((*it)->letter)] = alteration((*it)->kind);
  for (const Sign& s : signs) {
    const bool in_order = s.kind == kind && std::find(order, order + n, s.letter) != order + n;
    const bool in_run = std::find(lo, hi, &s) != hi && alter[std::size_t(s.letter)] == alteration(s.kind);
    if (in_order || in_run) glyphs.push_back(s.glyph);
  }
  return {alter, glyphs};
}

std::vector<std::size_t> read_changes(std::vector<KeyAt>& keys, std::span<const Sign> candidates,
                                      std::span<const float> accidental_xs, float gap) {
  std::vector<std::size_t> out;
  std::size_t start = 0;
  while (start < candidates.size()) {
    std::size_t end = start + 1;
    while (end < candidates.size() && candidates[end].left - candidates[end - 1].right < gap) ++end;
    std::span<const Sign> run = candidates.subspan(start, end - start);
    start = end;
    const std::size_t g = run.size();
    if (!accidental_xs.empty()) {
      float lo = run.front().left - gap, hi = run.back().right + gap;
      auto around =
          std::count_if(accidental_xs.begin(), accidental_xs.end(), [&](float x) { return x > lo && x < hi; });
      // More accidentals near the run than it has signs means that some belong to something else,
      // so the run is not taken as a key change.
      if (std::size_t(around) > g) continue;
    }
    Key old = key_at(keys, run.front().left);
    std::size_t j = 0;
    std::vector<int32_t> cancelled;
    bool ok = true;
    while (j < g && run[j].kind == Accidental::Natural) {
      int32_t l = run[j].letter;
      // A natural must cancel a letter the old key alters, and may do so once; a natural on an
      // unaltered letter or a repeated one rejects the whole run.
      if (old[std::size_t(l)] == 0 || std::find(cancelled.begin(), cancelled.end(), l) != cancelled.end()) ok = false;
      cancelled.push_back(l);
      ++j;
    }
    if (!ok) continue;
    Key fresh{};
    std::size_t altered = std::size_t(std::count_if(old.begin(), old.end(), [](int32_t a) { return a != 0; }));
    if (j == g) {
      // Naturals alone lead to the empty key, so they must cancel all the altered letters: with F
      // and C sharp in force, a single natural is not enough.
      if (j != altered) continue;
    } else {
      Accidental kind = run[j].kind;
      // The limit of seven keeps order[k - j] inside its table.
      if ((kind != Accidental::Sharp && kind != Accidental::Flat) || g - j > 7) continue;
      const int32_t* order = order_of(kind);
      for (std::size_t k = j; k < g && ok; ++k) {
        ok = run[k].kind == kind && run[k].letter == order[k - j];
        if (ok) fresh[std::size_t(run[k].letter)] = alteration(kind);
      }
      if (!ok) continue;
    }
    bool accepted = false, strict = true;
    std::size_t loose = std::size_t(std::count_if(run.begin(), run.end(), [](const Sign& s) { return !s.standalone; }));
    // Without leading naturals, a run may drop old letters unannounced, provided its signs stand
    // mostly free of notes: a lone sign must be free, and a longer run may have one that is not.
    if (j == 0 && ((g == 1 && run[0].standalone) || (g >= 2 && loose <= 1))) {
      // Some engravers repeat only the new signs, or leave the old key's letters in force.
      std::size_t k = 0;
      while (k < g && alteration(run[k].kind) == old[std::size_t(run[k].letter)]) ++k;
      bool raised = std::any_of(old.begin(), old.end(), [](int32_t a) { return a > 0; });
      bool lowered = std::any_of(old.begin(), old.end(), [](int32_t a) { return a < 0; });
      // All the signs repeat alterations already in force: with F and C sharp, a lone F sharp
      // passes and leaves F sharp as the new key.
      if (k == g) {
        accepted = true, strict = false;
      } else if (altered > 0 &&
                 ((run[k].kind == Accidental::Sharp && !raised) || (run[k].kind == Accidental::Flat && !lowered))) {
        accepted = true, strict = false;
      }
    }
    // The strict rule wants each old alteration either repeated or cancelled. From F and C sharp,
    // a natural on C followed by a sharp on F passes.
    if (strict) {
      accepted = true;
      for (std::size_t l = 0; l < 7; ++l) {
        if (old[l] == 0) continue;
        bool kept = fresh[l] == old[l];
        bool cancel = std::find(cancelled.begin(), cancelled.end(), int32_t(l)) != cancelled.end();
        if (!kept && !cancel) accepted = false;
      }
    }
    if (!accepted) continue;
    keys.push_back(KeyAt{run.front().left, fresh});
    for (const Sign& s : run) out.push_back(s.glyph);
  }
  return out;
}

}  // namespace score_reader::staff_reading
