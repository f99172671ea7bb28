#pragma once
// One placed record read from a document item's bytes, bytes after it ignored. The two kinds
// whose last field came later accept items written before it: a fingerboard diagram without its
// instrument reads as a violin, a staff bar without stems reads with none.
#include <cstdint>
#include <span>
#include <type_traits>

#include "base/src/codec.hpp"
#include "base/src/result.hpp"
#include "shared/src/staff_bar/staff_bar.hpp"
#include "shared/src/violin_fingerboard/violin_fingerboard.hpp"

namespace client::sidecar {

template <class T>
base::Result<T> decode_stored_item(std::span<const std::uint8_t> bytes) {
  if constexpr (std::is_same_v<T, shared::violin_fingerboard::ViolinFingerboardData>)
    return shared::violin_fingerboard::decode_fingerboard(bytes);
  else if constexpr (std::is_same_v<T, shared::staff_bar::StaffBarData>)
    return shared::staff_bar::decode_staff_bar(bytes);
  else
    return base::decode_lenient<T>(bytes);
}

}  // namespace client::sidecar
