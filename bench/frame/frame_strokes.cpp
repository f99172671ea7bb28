// The strokes the board frame bench starts from (see frame_bench.cpp).
#include <fmt/format.h>

#include "bench/frame/frame_figures.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"

namespace frame_bench {

namespace {

namespace cs = client::sidecar;

// Ids are padded to five digits and serve as the map keys, so each index keeps its own stroke.
cs::SidecarState strokes(std::size_t n, std::uint16_t page_count) {
  cs::SidecarState s;
  for (std::size_t i = 0; i < n; ++i) {
    client::model::StrokeData st;
    st.id = fmt::format("stroke-{:05}", i);
    st.author = "ada";
    st.page_index = static_cast<std::uint16_t>(i % page_count);
    // A level line with x from 0.05 to 0.82; y grows by 0.0001 a stroke and starts over after
    // 8000.
    for (int k = 0; k < 12; ++k) st.points.push_back({0.05f + 0.07f * k, 0.1f + 0.0001f * float(i % 8000)});
    s.strokes[st.id] = st;
  }
  return s;
}

}  // namespace

// `page_count` must not be zero, as it is the divisor that assigns pages.
void add_strokes(std::size_t n, std::uint16_t page_count, platform::crdt::Doc& doc) {
  cs::sync_to_doc(strokes(n, page_count), doc);
}

}  // namespace frame_bench
