/*
 * Proposes which items of one bar could be read as triplets, going by beams, spacing and durations
 * alone. Each beam is sorted into one of two kinds: three or six evenly spaced members of one
 * duration, or a pair that needs a rest of the same duration before it. `implied_triplets` gathers
 * both kinds and draws its rests from `rest_led`. The items are not changed; the result is lists
 * of indexes into them.
 */
#include "score_reader/src/page_reading/triplets.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace score_reader::page_reading {

using staff_reading::Item;

namespace {

struct HeadPair {
  std::size_t a = 0, b = 0;
  float xa = 0, xb = 0;
  Frac dur;
};

}  // namespace

std::vector<std::size_t> rest_led(std::span<const Item> items, std::size_t from, std::size_t to, const BarTest& in_bar,
                                  std::span<const std::size_t> excluded) {
  std::vector<std::size_t> out;
  for (std::size_t i = from; i < to && i < items.size(); ++i) {
    const Item& it = items[i];
    if (it.is_chord() || it.whole_rest() || !in_bar(it.x)) continue;
    if (std::find(excluded.begin(), excluded.end(), i) != excluded.end()) continue;
    out.push_back(i);
  }
  return out;
}

// Returns at most two readings, the evenly beamed items alone first, then those together with the
// rest-led groups. An empty result means nothing qualified.
std::vector<std::vector<std::size_t>> implied_triplets(std::span<const Item> items,
                                                       std::span<const std::pair<std::size_t, std::size_t>> beams,
                                                       const BarTest& in_bar, std::optional<Frac> unit,
                                                       bool rest_led_search, float sp, bool no_threes) {
  std::vector<std::size_t> ids;
  for (const auto& [item, beam] : beams)
    if (item < items.size() && in_bar(items[item].x)) ids.push_back(beam);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

  std::vector<std::size_t> beamed;
  std::vector<HeadPair> pairs;
  for (std::size_t beam : ids) {
    std::vector<std::size_t> members;
    for (const auto& [item, b] : beams)
      if (b == beam && item < items.size()) members.push_back(item);
    if (members.empty()) continue;
    std::vector<float> xs;
    for (std::size_t m : members) xs.push_back(items[m].x);
    std::sort(xs.begin(), xs.end(), staff_reading::float_less);
    std::vector<float> cols;
    // Heads less than half of `sp` past a column's first x share that column: with `sp` 10, x of
    // 100, 104 and 106 give columns at 100 and 106.
    for (float x : xs)
      if (cols.empty() || !(x - cols.back() < 0.5f * sp)) cols.push_back(x);
    std::size_t n = cols.size();
    Frac d = items[members[0]].dur;
    // Only undotted values such as 1/8 or 1/16 go on; 3/16 fails on its numerator.
    if (d.num != 1 || !std::has_single_bit(d.den)) continue;
    if (unit && unit->num == 1 && unit->den == d.den) continue;
    // Two members in one column would upset the count of three or six, so such a beam is left out.
    if (members.size() != n) continue;
    bool even = false;
    if (n == 6 || (n == 3 && !no_threes)) {
      float lo = cols[1] - cols[0], hi = lo;
      for (std::size_t k = 2; k < n; ++k) {
        float g = cols[k] - cols[k - 1];
        lo = std::min(lo, g);
        hi = std::max(hi, g);
      }
      // Gaps of 10, 14 and 18 pass, since 10 is at least 9; gaps of 10 and 21 fail.
      even = lo >= 0.5f * hi;
    }
    bool same = std::all_of(members.begin(), members.end(),
                            [&](std::size_t m) { return items[m].dur == d && in_bar(items[m].x); });
    if (!same) continue;
    if (even)
      beamed.insert(beamed.end(), members.begin(), members.end());
    else if (members.size() == 2)
      pairs.push_back(HeadPair{members[0], members[1], items[members[0]].x, items[members[1]].x, d});
  }

  std::vector<std::size_t> led;
  if (rest_led_search && !pairs.empty()) {
    std::vector<std::size_t> candidates;
    for (std::size_t i : rest_led(items, 0, items.size(), in_bar, {})) {
      bool beamed_rest = std::any_of(beams.begin(), beams.end(), [&](const auto& p) { return p.first == i; });
      if (!beamed_rest) candidates.push_back(i);
    }
    bool all = true;
    for (const HeadPair& p : pairs) {
      float s = p.xb - p.xa;
      bool found = false;
      for (std::size_t r : candidates) {
        float dist = p.xa - items[r].x;
        // With the pair 20 apart, the rest must stand 10 to 30 left of its first note.
        if (!(items[r].dur == p.dur) || dist < 0.5f * s || dist > 1.5f * s) continue;
        // A rest serves one pair only.
        if (std::find(led.begin(), led.end(), r) != led.end()) continue;
        led.push_back(p.a);
        led.push_back(p.b);
        led.push_back(r);
        found = true;
        break;
      }
      if (!found) all = false;
    }
    // One pair without its rest discards the whole rest-led reading, so the bar is never half
    // converted.
    if (!all) led.clear();
  }
  std::vector<std::vector<std::size_t>> out;
  if (!beamed.empty()) out.push_back(beamed);
  if (!led.empty()) {
    std::vector<std::size_t> both = beamed;
    both.insert(both.end(), led.begin(), led.end());
    out.push_back(std::move(both));
  }
  return out;
}

}  // namespace score_reader::page_reading
