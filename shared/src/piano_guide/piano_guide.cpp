/*
 * Gives substitution and hand marks their short labels and limits a guide's line width.
 */
#include "shared/src/piano_guide/piano_guide.hpp"

#include <algorithm>
#include <cmath>

namespace shared::piano_guide {

std::string label(SubstitutionMark m) {
  static constexpr std::array<std::array<char, 2>, 7> kPairs = {
      {{'1', '2'}, {'2', '1'}, {'4', '5'}, {'5', '4'}, {'3', '4'}, {'4', '3'}, {'1', '3'}}};
  const auto i = static_cast<std::size_t>(m);
  // The first seven enumerators index the pairs, so both orders have to match: Sub34 is 4 and
  // gives 3 and 4.
  if (i < kPairs.size()) return std::string(1, kPairs[i][0]) + "\u2013" + std::string(1, kPairs[i][1]);
  if (m == SubstitutionMark::ThumbUnder) return "1_";
  return m == SubstitutionMark::CrossOver3 ? "3^" : "4^";
}

std::string_view label(HandMark m) {
  static constexpr std::array<std::string_view, 5> k = {"RH", "LH", "Up", "Down", "Split"};
  return k[static_cast<std::size_t>(m)];
}

// std::clamp would pass a NaN through, hence the test first.
float clamp_width(float w) { return std::isfinite(w) ? std::clamp(w, 0.5f, 6.0f) : 1.5f; }

}  // namespace shared::piano_guide
