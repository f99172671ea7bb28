#include "score_reader/src/staff_reading/checks.hpp"

#include <algorithm>
#include <cmath>

namespace score_reader::staff_reading {

bool triplet_set_fits(std::span<const std::size_t> set, std::span<const Item> items, float left, float right,
                      float sp) {
  std::vector<std::optional<bool>> dirs;
  std::vector<Frac> durs;
  std::vector<float> xs;
  for (std::size_t n : set) {
    if (n >= items.size()) return false;
    dirs.push_back(items[n].up);
    durs.push_back(items[n].dur);
    xs.push_back(items[n].x);
  }
  std::stable_sort(xs.begin(), xs.end(), float_less);
  std::vector<float> starts;
  for (std::size_t k = 0; k < xs.size(); k += 3) starts.push_back(xs[k]);
  for (std::size_t n = 0; n < items.size(); ++n) {
    const Item& it = items[n];
    if (!(it.x >= left && it.x < right) || !it.is_chord() || std::find(set.begin(), set.end(), n) != set.end())
      continue;
    if (std::find(dirs.begin(), dirs.end(), it.up) != dirs.end()) {
      const bool at_start =
          std::any_of(starts.begin(), starts.end(), [&](float s) { return std::fabs(it.x - s) < 0.5f * sp; });
      const bool long_enough =
          std::all_of(durs.begin(), durs.end(), [&](Frac d) { return !(it.dur < d * Frac::make(3, 1)); });
      if (!at_start || !long_enough) return false;
    }
    if (std::find(durs.begin(), durs.end(), it.dur) != durs.end()) return false;
  }
  return true;
}

}  // namespace score_reader::staff_reading
