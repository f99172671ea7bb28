/*
 * Walks the pages' measures in order and pairs those that number_bars gave a number with their
 * staff; measures without one are skipped, so the list can be shorter than the reading, or empty.
 */
#include "client/src/corrections/bar_fixer.hpp"

#include <algorithm>
#include <map>
#include <numeric>

#include <fmt/format.h>

#include "score_reader/src/assembly/numbers.hpp"
#include "score_reader/src/notation/page.hpp"

namespace client::corrections {

namespace nt = score_reader::notation;

std::vector<BarRef> numbered_bars(const Pages& pages) {
  const auto numbers = score_reader::assembly::number_bars(pages);
  std::vector<BarRef> out;
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (std::size_t i = 0; i < pages[p].measures.size(); ++i)
      if (auto n = numbers.number_of(p, i)) out.push_back({p, i, pages[p].measures[i].staff, *n});
  return out;
}

}  // namespace client::corrections
