/*
 * Writes each hairpin as an opening mark on its first note and a stop on a later note or at a
 * bar's end. The hairpins whose two ends are located are sorted by part and start, so that one
 * pass can drop repeats and those that begin before the last kept stop of their part.
 */
#include "score_reader/src/assembly/mark_placing.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace score_reader::assembly::placing {

void place_hairpins(const Anchored& a, const Locator& locate, PlacedMarks& out) {
  struct Pin {
    std::size_t part;
    Located start;
    std::size_t stop_bar;
    Frac stop_onset;
    std::optional<std::size_t> stop_note;
    musicxml::WedgeMark mark;
  };
  std::vector<Pin> pins;
  for (const AnchoredWedge& w : a.hairpins) {
    auto s = locate(w.start);
    auto t = locate(w.stop);
    if (!s || !t) continue;
    // A hairpin that runs to the bar's end gets an onset meant to lie past the notes, so it still
    // counts as ending after a start on the bar's last note.
    Frac onset = w.at_end ? Frac{1048576, 1} : t->onset;
    if (s->part != t->part || !before(*s, t->bar, onset)) continue;
    pins.push_back({s->part, *s, t->bar, onset, w.at_end ? std::nullopt : std::optional<std::size_t>(t->note),
                    musicxml::WedgeMark{w.kind == notation::Wedge::Crescendo ? "crescendo" : "diminuendo", w.above}});
  }
  std::stable_sort(pins.begin(), pins.end(), [](const Pin& x, const Pin& y) {
    if (x.part != y.part) return x.part < y.part;
    if (x.start.bar != y.start.bar) return x.start.bar < y.start.bar;
    return x.start.onset < y.start.onset;
  });
  std::map<std::size_t, std::pair<std::size_t, Frac>> last_stop;
  const Pin* prev = nullptr;
  for (const Pin& p : pins) {
    bool same = prev && prev->part == p.part && prev->start.bar == p.start.bar && prev->start.onset == p.start.onset &&
                prev->start.note == p.start.note && prev->stop_bar == p.stop_bar && prev->stop_onset == p.stop_onset &&
                prev->stop_note == p.stop_note;
    prev = &p;
    if (same) continue;
    if (auto it = last_stop.find(p.part); it != last_stop.end() && before(p.start, it->second.first, it->second.second))
      continue;
    last_stop[p.part] = {p.stop_bar, p.stop_onset};
    out.bars[{p.part, p.start.bar}].wedges[p.start.note].push_back(p.mark);
    musicxml::WedgeMark stop{"stop", p.mark.above};
    if (p.stop_note) {
      auto& list = out.bars[{p.part, p.stop_bar}].wedges[*p.stop_note];
      // The stop goes in front of what the note already holds, and a hairpin opening there later
      // in the pass is added behind it.
      list.insert(list.begin(), stop);
    } else {
      out.wedge_ends[{p.part, p.stop_bar}].push_back(stop);
    }
  }
}

}  // namespace score_reader::assembly::placing
