// A bar taken alone, and a bar made writable by snapping its onsets and ends to a grid (bar.hpp).
#include <algorithm>
#include <cmath>
#include <vector>

#include "score_reader/src/assembly/bar.hpp"

namespace score_reader::assembly {

using notation::MeasureMusic;
using notation::NoteEvent;

// Tries to write the bar with every tie flag at zero, one per note and one per held note, and
// passes on the reason if that fails.
std::optional<Why> unwritable_alone(const MeasureMusic& music) {
  TiesOut none{base::SlimList<uint8_t>(music.notes.size(), 0), base::SlimList<uint8_t>(music.held.size(), 0)};
  auto r = voices(music, none, {}, true);
  if (r.index() == 1) return std::get<1>(r);
  return std::nullopt;
}

namespace {

// Rounds to the nearest 1/32: 0.26 becomes 8.32 steps and so 8/32. A negative result is set to
// zero before the unsigned cast.
Frac snap(Frac x) {
  double q = std::round(x.to_double() * 32.0);
  if (q < 0) q = 0;
  return Frac::nearest(static_cast<uint64_t>(q), 32);
}

}  // namespace

// Gives none for a bar with notes tied into it, or one shorter than a single grid step.
std::optional<MeasureMusic> rounded(const MeasureMusic& music) {
  const Frac grid{1, 32};
  Frac L = music.length;
  if (!music.tied.empty() || L < grid) return std::nullopt;
  MeasureMusic out = music;
  // Keeps each note inside the bar and at least one step long. In a bar of length 1, an onset that
  // snaps to 1 moves back to 31/32 and the end stays at 1.
  auto first = [&](NoteEvent& n) -> bool {
    Frac o = std::min(snap(n.onset), L, FracLess{});
    if (o + grid > L) o = L - grid;
    Frac e = std::min(snap(n.onset + n.dur), L, FracLess{});
    e = std::max(e, o + grid, FracLess{});
    auto sp = split(e - o);
    if (!sp || sp->empty()) return false;
    n.onset = o;
    n.dur = sp->front().sounding();
    return true;
  };
  for (NoteEvent& n : out.notes)
    if (!first(n)) return std::nullopt;
  for (NoteEvent& n : out.held)
    if (!first(n)) return std::nullopt;
  // These pointers reach into out's own lists, so neither list may grow or shrink while they are
  // in use.
  std::vector<NoteEvent*> all;
  for (NoteEvent& n : out.notes) all.push_back(&n);
  for (NoteEvent& n : out.held) all.push_back(&n);
  std::vector<NoteEvent*> order = all;
  std::stable_sort(order.begin(), order.end(), [](const NoteEvent* a, const NoteEvent* b) {
    if (a->voice != b->voice) return a->voice < b->voice;
    return a->onset < b->onset;
  });
  // Makes each voice a single line: notes of one onset take the shortest length among them, cut at
  // the voice's next onset. A note of 8/32 at 0 with the next onset at 6/32 gets a target of 6/32.
  for (NoteEvent* n : order) {
    std::optional<Frac> chord, next;
    for (NoteEvent* m : all) {
      if (m->voice != n->voice) continue;
      if (m->onset == n->onset)
        chord = chord ? std::min(*chord, m->dur, FracLess{}) : m->dur;
      else if (m->onset > n->onset)
        next = next ? std::min(*next, m->onset, FracLess{}) : m->onset;
    }
    // chord is set by now, because the inner loop also meets n itself.
    Frac target = *chord;
    if (next && (*next - n->onset) < *chord) target = *next - n->onset;
    if (target != n->dur) {
      auto sp = split(target);
      if (!sp || sp->empty()) return std::nullopt;
      n->dur = sp->front().sounding();
    }
  }
  // Shortening can pull a note away from the barline, so a tie onward stays only if a note of that
  // pitch still ends exactly at L.
  std::vector<NoteEvent> kept;
  for (const NoteEvent& t : out.tied_out)
    if (std::any_of(all.begin(), all.end(),
                    [&](const NoteEvent* n) { return n->midi == t.midi && n->onset + n->dur == L; }))
      kept.push_back(t);
  out.tied_out = std::move(kept);
  auto w = unwritable_alone(out);
  // A remaining overlap is accepted; any other reason rejects the bar.
  if (!w || is(*w, WhyKind::Overlap)) return out;
  return std::nullopt;
}

}  // namespace score_reader::assembly
