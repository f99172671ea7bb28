/*
 * Groups the anchored lyrics by the note the locator finds for them, then hands each note its
 * remaining verses; a lyric whose note is not found is left out.
 */
#include "score_reader/src/assembly/mark_placing.hpp"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace score_reader::assembly::placing {

void place_lyrics(const Anchored& a, const Locator& locate, PlacedMarks& out) {
  std::map<std::tuple<std::size_t, std::size_t, std::size_t>, std::vector<musicxml::LyricMark>> lyrics;
  for (const AnchoredLyric& l : a.lyrics)
    if (auto at = locate(l.key)) lyrics[{at->part, at->bar, at->note}].push_back(l.mark);
  for (auto& [where, list] : lyrics) {
    std::map<uint8_t, std::size_t> count;
    for (const auto& m : list) ++count[m.verse];
    // The counts were taken before erasing, so every copy of a repeated verse goes: verses 1, 1, 2
    // leave only 2.
    std::erase_if(list, [&](const musicxml::LyricMark& m) { return count[m.verse] > 1; });
    std::stable_sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return x.verse < y.verse; });
    if (!list.empty()) out.bars[{std::get<0>(where), std::get<1>(where)}].lyrics[std::get<2>(where)] = list;
  }
}

}  // namespace score_reader::assembly::placing
