/*
 * Turns anchored slurs into numbered start and stop marks on the notes of the parts' bars. Both
 * ends are located first, then the ends are swept in playing order, part by part, to hand out the
 * numbers 1 and 2, and only slurs that got a number reach the output.
 */
#include "score_reader/src/assembly/mark_placing.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace score_reader::assembly::placing {

void place_slurs(const Anchored& a, const Locator& locate, PlacedMarks& out) {
  struct SlurAt {
    Located from, to;
    bool above;
  };
  std::vector<SlurAt> slurs;
  for (const AnchoredSlur& s : a.slurs) {
    auto f = locate(s.from), t = locate(s.to);
    // A slur is dropped unless both ends are found, lie in one part and run forward in time.
    if (f && t && f->part == t->part && before(*f, t->bar, t->onset)) slurs.push_back({*f, *t, s.above});
  }
  std::vector<std::tuple<std::size_t, std::size_t, Frac, bool, std::size_t>> events;
  for (std::size_t i = 0; i < slurs.size(); ++i) {
    events.emplace_back(slurs[i].from.part, slurs[i].from.bar, slurs[i].from.onset, true, i);
    events.emplace_back(slurs[i].to.part, slurs[i].to.bar, slurs[i].to.onset, false, i);
  }
  std::sort(events.begin(), events.end(), [](const auto& x, const auto& y) {
    if (std::get<0>(x) != std::get<0>(y)) return std::get<0>(x) < std::get<0>(y);
    if (std::get<1>(x) != std::get<1>(y)) return std::get<1>(x) < std::get<1>(y);
    if (std::get<2>(x) != std::get<2>(y)) return std::get<2>(x) < std::get<2>(y);
    // False sorts before true, so a slur ending at an onset frees its number before one starting
    // there asks for it.
    if (std::get<3>(x) != std::get<3>(y)) return std::get<3>(x) < std::get<3>(y);
    return std::get<4>(x) < std::get<4>(y);
  });
  std::vector<uint8_t> number(slurs.size(), 0);
  std::map<std::size_t, std::set<uint8_t>> in_use;
  for (const auto& [part, bar, onset, start, i] : events) {
    auto& used = in_use[part];
    if (start) {
      // A third slur open at once in a part gets 0, and neither of its ends is written.
      uint8_t n = !used.count(1) ? 1 : !used.count(2) ? 2 : 0;
      number[i] = n;
      if (n) used.insert(n);
    } else if (number[i]) {
      used.erase(number[i]);
    }
  }
  // Stops go in before starts, so a note that ends one slur and begins another lists the stop
  // first.
  for (std::size_t i = 0; i < slurs.size(); ++i)
    if (number[i])
      out.bars[{slurs[i].to.part, slurs[i].to.bar}].slurs[slurs[i].to.note].push_back(
          {false, slurs[i].above, number[i]});
  for (std::size_t i = 0; i < slurs.size(); ++i)
    if (number[i])
      out.bars[{slurs[i].from.part, slurs[i].from.bar}].slurs[slurs[i].from.note].push_back(
          {true, slurs[i].above, number[i]});
}

}  // namespace score_reader::assembly::placing
