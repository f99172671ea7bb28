/*
 * Places articulations on the notes their keys locate, merging the names without duplicates and
 * keeping them in a fixed order; marks whose key is not located are skipped.
 */
#include "score_reader/src/assembly/mark_placing.hpp"

#include <algorithm>
#include <string>
#include <string_view>

namespace score_reader::assembly::placing {

void place_articulations(const Anchored& a, const Locator& locate, PlacedMarks& out) {
  static const std::string_view rank[] = {"accent", "marcato", "staccato", "tenuto", "staccatissimo", "fermata"};
  auto rank_of = [](const std::string& n) {
    for (int i = 0; i < 6; ++i)
      if (n == rank[i]) return i;
    // Unknown names rank before all listed ones, and the stable sort keeps them in order of
    // arrival.
    return -1;
  };
  for (const AnchoredArtic& ar : a.articulations)
    if (auto at = locate(ar.key)) {
      auto& list = out.bars[{at->part, at->bar}].articulations[at->note];
      for (const std::string& n : ar.names)
        if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
      std::stable_sort(list.begin(), list.end(), [&](const auto& x, const auto& y) { return rank_of(x) < rank_of(y); });
    }
}

}  // namespace score_reader::assembly::placing
