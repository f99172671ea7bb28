/*
 * Numbers the bars page by page and system by system, with one running count that every staff of a
 * system starts from. The count moves on only after all staves of the system are done.
 */
#include "score_reader/src/assembly/numbers.hpp"

#include <algorithm>
#include <bit>

namespace score_reader::assembly {

namespace {

// A total order on floats (NaNs last), so that sorting never sees an inconsistent comparison.
bool total_less(float a, float b) {
  auto key = [](float f) {
    auto u = std::bit_cast<std::uint32_t>(f);
    // Negative floats have all bits inverted, so a larger magnitude sorts lower; the others get
    // the top bit set and land above them. For example -2 gives 0x3FFFFFFF, -1 gives 0x407FFFFF
    // and 1 gives 0xBF800000.
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
  };
  return key(a) < key(b);
}

}  // namespace

std::optional<std::uint64_t> BarNumbers::number_of(std::size_t page, std::size_t measure) const {
  auto it = by_place.find({page, measure});
  if (it == by_place.end()) return std::nullopt;
  return it->second;
}

BarNumbers number_bars(notation::PagesView pages) {
  BarNumbers out;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const notation::PageNotation& page = pages[p];
    std::vector<std::uint64_t> systems;
    for (const auto& s : page.staves)
      if (systems.empty() || systems.back() != s.system) systems.push_back(s.system);
    for (std::uint64_t system : systems) {
      std::uint64_t longest = 0;
      for (std::size_t t = 0; t < page.staves.size(); ++t) {
        if (page.staves[t].system != system) continue;
        std::vector<std::size_t> ms;
        for (std::size_t i = 0; i < page.measures.size(); ++i)
          if (page.measures[i].staff == t) ms.push_back(i);
        std::stable_sort(ms.begin(), ms.end(), [&](std::size_t a, std::size_t b) {
          return total_less(page.measures[a].x0, page.measures[b].x0);
        });
        // Only the leftmost measure can be left out this way; an empty one further right keeps its
        // number.
        if (!ms.empty() && notation::is_refusal(page.measures[ms.front()].music, notation::Unplayable::Empty))
          ms.erase(ms.begin());
        // With a count of 4, staves of 3 and 4 bars get 5 to 7 and 5 to 8, and the next system
        // starts at 9.
        for (std::size_t n = 0; n < ms.size(); ++n) out.by_place.try_emplace({p, ms[n]}, out.count + n + 1);
        longest = std::max<std::uint64_t>(longest, ms.size());
      }
      out.count += longest;
    }
  }
  return out;
}

}  // namespace score_reader::assembly
