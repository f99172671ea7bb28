// The user's pitch edits applied to a bar's reading, and its notes put in order (choose_edits.hpp).
#include "score_reader/src/musicxml/choose_edits.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "score_reader/src/musicxml/quality.hpp"

namespace score_reader::musicxml {

using notation::MeasureMusic;
using notation::NoteEvent;

namespace {

// Keeps the notes whose flag is set; lists that point at notes by index follow.
void keep_notes(MeasureMusic& r, const std::vector<bool>& keep) {
  // Maps old indices to new ones: keeping the first and third of three notes gives 0, SIZE_MAX, 1.
  // An ornament on the third note then moves to index 1, and one on the second is dropped.
  std::vector<std::size_t> renumber(r.notes.size(), SIZE_MAX);
  std::size_t n = 0;
  for (std::size_t i = 0; i < r.notes.size(); ++i)
    if (keep[i]) renumber[i] = n++;
  auto pick = [&](auto& list) {
    // A list that does not match the notes one to one has no entry to pair with each flag and is
    // left as it is.
    if (list.size() != keep.size()) return;
    std::size_t w = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (keep[i]) list[w++] = list[i];
    list.resize(w);
  };
  pick(r.notes);
  pick(r.heads);
  pick(r.written.steps);
  // Entries of dropped notes go first, so that the renumbering never stores SIZE_MAX as an index.
  erase_if(r.ornaments, [&](auto& o) { return o.first >= renumber.size() || renumber[o.first] == SIZE_MAX; });
  for (auto& o : r.ornaments) o.first = renumber[o.first];
  erase_if(r.graces, [&](auto& g) { return g.note >= renumber.size() || renumber[g.note] == SIZE_MAX; });
  for (auto& g : r.graces) g.note = renumber[g.note];
}

}  // namespace

void edits::sort_notes(MeasureMusic& r) {
  std::vector<std::size_t> order(r.notes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (auto c = Frac::compare(r.notes[a].onset, r.notes[b].onset); c != 0) return c < 0;
    return r.notes[a].midi < r.notes[b].midi;
  });
  // The inverse of the order, from old place to new. Onsets 1/2, 0, 1/4 give the order 1, 2, 0 and
  // so the places 2, 0, 1, which ornaments and graces need to follow their notes.
  std::vector<std::size_t> where(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) where[order[i]] = i;
  auto apply = [&](auto& list) {
    if (list.size() != order.size()) return;
    auto old = list;
    for (std::size_t i = 0; i < order.size(); ++i) list[i] = old[order[i]];
  };
  apply(r.notes);
  apply(r.heads);
  apply(r.written.steps);
  for (auto& o : r.ornaments)
    if (o.first < where.size()) o.first = where[o.first];
  for (auto& g : r.graces)
    if (g.note < where.size()) g.note = where[g.note];
}

// Matches edits to notes by head position and returns whether any matched. Removals are only
// flagged during the walk and carried out at the end, because the notes, heads and steps are read
// by the same index throughout.
bool edits::apply_edits(MeasureMusic& r, const std::vector<const PitchEdit*>& edits, const notation::Key& key) {
  bool applied = false;
  std::vector<bool> keep(r.notes.size(), true);
  std::vector<bool> tied_keep(r.tied.size(), true);
  for (std::size_t i = 0; i < r.notes.size(); ++i) {
    if (i >= r.heads.size()) break;
    auto [hx, hy] = r.heads[i];
    std::vector<const PitchEdit*> mine;
    for (const PitchEdit* e : edits) {
      if (std::fabs(e->y - hy) >= 1e-4f) continue;
      bool at = std::fabs(e->x - hx) < 1e-4f;
      // An edit with an end also reaches the heads strictly between its two x positions, at the
      // same height.
      bool within = e->end_x && hx > e->x && hx < *e->end_x;
      if (at || within) mine.push_back(e);
    }
    if (mine.empty()) continue;
    applied = true;
    NoteEvent& n = r.notes[i];
    // Taken before any change of length, so the tied pieces are looked up within the span the note
    // had on entry.
    Frac end = n.onset + n.dur;
    // Removal overrides the note's other edits and takes along the tied pieces of the same pitch
    // that start inside its span.
    if (std::any_of(mine.begin(), mine.end(), [](auto* e) { return e->remove; })) {
      keep[i] = false;
      for (std::size_t t = 0; t < r.tied.size(); ++t)
        if (r.tied[t].midi == n.midi && r.tied[t].onset > n.onset && r.tied[t].onset < end) tied_keep[t] = false;
      continue;
    }
    for (const PitchEdit* e : mine)
      if (e->length && std::fabs(e->x - hx) < 1e-4f) {
        // These are copies because the loop below also changes the note itself.
        Frac old = n.dur, now = *e->length;
        Frac onset = n.onset;
        uint8_t voice = n.voice;
        // Notes of the same voice, onset and length form a chord and change together.
        for (NoteEvent& o : r.notes)
          if (o.voice == voice && o.onset == onset && o.dur == old) o.dur = now;
        // Later notes of the voice shift by the difference: shortening 1/4 to 1/8 moves a note
        // from 1/4 to 1/8. The smaller length is subtracted from the larger, so the difference is
        // never negative.
        for (NoteEvent& o : r.notes)
          if (o.voice == voice && o.onset > onset) o.onset = now >= old ? o.onset + (now - old) : o.onset - (old - now);
        break;
      }
    int sum = 0;
    for (const PitchEdit* e : mine) sum += e->semitones;
    // Several edits on one note add up, and the sum is held to the MIDI range: 126 raised by 2
    // stays at 127.
    int pitch = std::clamp(int(n.midi) + sum, 0, 127);
    if (pitch != n.midi) {
      uint8_t old = n.midi;
      n.midi = uint8_t(pitch);
      if (i < r.written.steps.size()) r.written.steps[i] = step_of(n.midi, key);
      // Tied pieces still carry the old pitch, which is how they are found; they must follow or
      // the tie would join two pitches.
      for (std::size_t t = 0; t < r.tied.size(); ++t)
        if (r.tied[t].midi == old && r.tied[t].onset > n.onset && r.tied[t].onset < end) {
          r.tied[t].midi = n.midi;
          if (t < r.written.tied_steps.size()) r.written.tied_steps[t] = step_of(n.midi, key);
        }
    }
  }
  if (std::find(tied_keep.begin(), tied_keep.end(), false) != tied_keep.end()) {
    std::size_t w = 0;
    for (std::size_t t = 0; t < r.tied.size(); ++t)
      if (tied_keep[t]) {
        r.tied[w] = r.tied[t];
        // The steps may be fewer than the tied notes, so each copy checks both indices.
        if (t < r.written.tied_steps.size() && w < r.written.tied_steps.size())
          r.written.tied_steps[w] = r.written.tied_steps[t];
        ++w;
      }
    r.tied.resize(w);
    if (r.written.tied_steps.size() > w) r.written.tied_steps.resize(w);
  }
  // Removing notes renumbers the rest, so it comes after all work by index.
  if (std::find(keep.begin(), keep.end(), false) != keep.end()) keep_notes(r, keep);
  return applied;
}

}  // namespace score_reader::musicxml
