/*
 * Walks outward from one token through nearby finger letters on the same line and answers true at
 * the first token that shows ordinary text.
 */
#include "score_reader/src/staff_marks/fingering.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace score_reader::fingering {

bool in_a_word(std::span<const page::Token> tokens, std::size_t start, float space, std::span<const uint32_t> groups) {
  if (start >= tokens.size()) return false;
  auto group = [&](std::size_t i) -> uint32_t { return i < groups.size() ? groups[i] : 0; };
  const float g = 1.5f * space;
  // The queue doubles as the visited set: entries are not removed, so no token is walked twice and
  // the loop must end.
  std::vector<std::size_t> queue{start};
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const auto& s = tokens[queue[q]];
    uint32_t sg = group(queue[q]);
    for (std::size_t r = 0; r < tokens.size(); ++r) {
      if (std::find(queue.begin(), queue.end(), r) != queue.end()) continue;
      const auto& t = tokens[r];
      // Baselines may differ by less than half the size of the token walked from: 4 at size 8.
      if (!(std::fabs(t.bottom - s.bottom) < 0.5f * std::max(s.size, 1.0f))) continue;
      if (!(std::max(t.x0 - s.x1, s.x0 - t.x1) < g)) continue;
      if (sg != 0 && group(r) == sg) continue;
      // A token with empty text passes this test as well and is skipped.
      if (std::all_of(t.text.begin(), t.text.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
      if (t.text.size() > 1) return true;
      if (t.text == "a" || t.text == "c" || t.text == "i" || t.text == "m" || t.text == "p") {
        queue.push_back(r);
        continue;
      }
      // Any other single character, a capital or punctuation mark included, counts as text.
      return true;
    }
  }
  return false;
}

}  // namespace score_reader::fingering
