#include "score_reader/src/notation/page.hpp"

#include <cmath>

namespace score_reader::notation {

PageNotation PageNotation::empty(float width, float height) {
  PageNotation p;
  p.size_pts = {width, height};
  return p;
}

bool PageNotation::not_a_bar(std::size_t i) const {
  if (i >= measures.size()) return false;
  const Measure& m = measures[i];
  if (m.staff >= staves.size()) return false;
  const Staff& s = staves[m.staff];
  bool first = true, last = true;
  for (std::size_t j = 0; j < measures.size(); ++j) {
    if (j == i || measures[j].staff != m.staff) continue;
    if (j < i) first = false;
    if (j > i) last = false;
  }
  if (!is_refusal(m.music, Unplayable::Empty)) return false;
  if (first && std::fabs(m.x0 - s.x0) < 0.0001f) return true;
  if (last && std::fabs(m.x1 - s.x1) < 0.0001f) return true;
  return false;
}

}  // namespace score_reader::notation
