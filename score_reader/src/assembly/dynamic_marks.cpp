/*
 * Collects dynamics and chord symbols by the note the locator gives for each, then writes them
 * into the marks of that note's bar. Both go through a map first, so that differing readings on
 * one place are seen together and none of them is written. A mark the locator can't place is left
 * out.
 */
#include "score_reader/src/assembly/mark_placing.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace score_reader::assembly::placing {

void place_dynamics_and_chords(const Anchored& a, const Locator& locate, PlacedMarks& out) {
  std::map<std::tuple<std::size_t, std::size_t, std::size_t>, std::vector<std::string>> dyn;
  for (const AnchoredDynamic& d : a.dynamics)
    if (auto at = locate(d.key)) dyn[{at->part, at->bar, at->note}].push_back(d.text);
  for (auto& [w, list] : dyn) {
    // Only neighbouring repeats are joined: "p", "p" becomes one "p" and is kept, while "p", "f"
    // stays two and writes nothing.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    if (list.size() == 1) out.bars[{std::get<0>(w), std::get<1>(w)}].dynamics[std::get<2>(w)] = list[0];
  }
  // A chord over a held note is placed by its time inside the note, beside the one on its onset.
  std::map<std::tuple<std::size_t, std::size_t, std::size_t, Frac>, std::vector<musicxml::Chord>> chords;
  for (const AnchoredChord& c : a.chords)
    if (auto at = locate(c.key)) chords[{at->part, at->bar, at->note, c.offset}].push_back(c.chord);
  for (auto& [w, list] : chords) {
    list.erase(std::unique(list.begin(), list.end()), list.end());
    if (list.size() != 1) continue;
    BarMarks& bar = out.bars[{std::get<0>(w), std::get<1>(w)}];
    if (std::get<3>(w) == Frac{})
      bar.chords[std::get<2>(w)] = list[0];
    else
      bar.held_chords[std::get<2>(w)].emplace_back(std::get<3>(w), list[0]);
  }
}

}  // namespace score_reader::assembly::placing
