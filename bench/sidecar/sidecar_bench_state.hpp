#pragma once
// The large state the sidecar benchmark saves and loads, made in sidecar_bench_state.cpp.
#include <cstddef>

#include "client/src/sidecar/sidecar_state.hpp"

namespace sidecar_bench {

inline constexpr std::size_t kMarks = 5000;
inline constexpr std::size_t kPdfBytes = 20u << 20;

// 5,000 marks spread over the kinds, with typical sizes (strokes with 40 points, a short audio),
// and an embedded PDF of kPdfBytes.
client::sidecar::SidecarState big_state();

}  // namespace sidecar_bench
