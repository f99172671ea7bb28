#pragma once
// Floats in their total order: by their bits, negative NaNs first, then negative numbers, negative
// zero before zero, positive numbers, positive NaNs last. Sorts that must be the same on every
// machine and for every value, NaNs included, compare with it.
#include <cstdint>
#include <cstring>

namespace base {

inline int total_cmp(float a, float b) {
  std::int32_t ia = 0, ib = 0;
  std::memcpy(&ia, &a, 4);
  std::memcpy(&ib, &b, 4);
  // A negative float's other bits count down as it grows: flipped, they count up.
  ia ^= static_cast<std::int32_t>(static_cast<std::uint32_t>(ia >> 31) >> 1);
  ib ^= static_cast<std::int32_t>(static_cast<std::uint32_t>(ib >> 31) >> 1);
  return ia < ib ? -1 : ia > ib ? 1 : 0;
}

}  // namespace base
