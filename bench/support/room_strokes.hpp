#pragma once
// A room's marks on one page, as twenty peers writing for three minutes leave it: `n` pen strokes
// of 12 points on the first page, spread over its height and width, authors and colours varied;
// every `highlighters`-th stroke a highlighter's (none when 0).
#include <cstddef>
#include <cstdint>

#include <fmt/format.h>

#include "client/src/sidecar/sidecar_state.hpp"

namespace bench {

inline client::sidecar::SidecarState room_strokes(std::size_t n, std::size_t highlighters = 0) {
  client::sidecar::SidecarState s;
  for (std::size_t i = 0; i < n; ++i) {
    client::model::StrokeData st;
    st.id = fmt::format("peer{:02}-{:06}", i % 20, i);
    st.author = fmt::format("peer{:02}", i % 20);
    st.page_index = 0;
    const float x = 0.05f + 0.6f * float((i * 37) % 1000) / 1000.0f;
    const float y = 0.03f + 0.94f * float((i * 113) % 10007) / 10007.0f;
    for (int k = 0; k < 12; ++k)
      st.points.push_back({x + 0.025f * float(k), y + 0.004f * float((k * 7 + i) % 5) - 0.008f});
    st.color = {std::uint8_t(30 * (i % 8)), std::uint8_t(40 + i % 180), std::uint8_t(200 - i % 150), 255};
    st.thickness = 1.5f + float(i % 3);
    if (highlighters && i % highlighters == 0) {
      st.thickness = 10;
      st.color = {255, std::uint8_t(180 + i % 70), 0, 255};
    }
    s.strokes[st.id] = st;
  }
  return s;
}

}  // namespace bench
