#pragma once
// An ink grid written as 32 hexadecimal digits, most significant byte first: the first 16 digits
// are rows 15 down to 8, the last 16 rows 7 down to 0.
#include <cstdint>
#include <string_view>

#include "score_reader/src/primitives.hpp"

namespace score_reader::symbols {

constexpr primitives::Ink ink_hex(std::string_view hex) {
  primitives::Ink ink;
  int digits = 0;
  for (char c : hex) {
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (v < 0) continue;  // separators such as '_'
    ink.hi = (ink.hi << 4) | (ink.lo >> 60);
    ink.lo = (ink.lo << 4) | uint64_t(v);
    ++digits;
  }
  return digits == 32 ? ink : primitives::Ink{};
}

}  // namespace score_reader::symbols
