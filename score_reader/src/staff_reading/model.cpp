/*
 * Small helpers over the staff's records: chord lookups, beam geometry, and sorts that all order
 * floats through float_less.
 */
#include "score_reader/src/staff_reading/model.hpp"

#include <algorithm>
#include <cmath>

#include "score_reader/src/scene/page_scene.hpp"

namespace score_reader::staff_reading {

const std::vector<std::size_t>& Item::heads() const {
  // A rest has no heads, so it gets this static empty vector, which outlives the returned
  // reference.
  static const std::vector<std::size_t> none;
  return kind.index() == 0 ? std::get<0>(kind).heads : none;
}

bool Item::twin(std::size_t head) const { return std::find(twins.begin(), twins.end(), head) != twins.end(); }

bool is_soft(Unplayable r) {
  return r == Unplayable::UnknownGlyph || r == Unplayable::GraceOrCue || r == Unplayable::Harmonic ||
         r == Unplayable::UnreadNote;
}

float beam_y(const Beam& b, float x) {
  // With the ends nearly level in x the slope's division would blow up, so the mean height stands
  // in.
  if (std::fabs(b.x1 - b.x0) < 0.001f) return (b.y0 + b.y1) / 2;
  return b.y0 + (x - b.x0) * (b.y1 - b.y0) / (b.x1 - b.x0);
}

bool beam_over(const Beam& b, float x, float reach) {
  float lo = std::min(b.x0, b.x1) - reach, hi = std::max(b.x0, b.x1) + reach;
  return x >= lo && x <= hi;
}

float full_size(std::vector<float> sizes) {
  if (sizes.empty()) return 0;
  std::sort(sizes.begin(), sizes.end(), float_less);
  auto full = std::lower_bound(sizes.begin(), sizes.end(), 0.85f * sizes.back(), float_less);
  // The upper median of the tail: for 6, 6, 6, 9, 10 the cut is 8.5, leaving 9 and 10, and 10 is
  // returned.
  return full[(sizes.end() - full) / 2];
}

bool float_less(float a, float b) {
  bool na = std::isnan(a), nb = std::isnan(b);
  // Two NaNs compare equal; a plain < would break the strict weak ordering std::sort requires.
  if (na || nb) return !na && nb;
  return a < b;
}

std::vector<const Item*> sorted_by_x(std::span<const Item> items) {
  std::vector<const Item*> v;
  for (const Item& it : items) v.push_back(&it);
  std::stable_sort(v.begin(), v.end(), [](const Item* a, const Item* b) { return float_less(a->x, b->x); });
  return v;
}

}  // namespace score_reader::staff_reading
