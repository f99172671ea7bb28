/*
 * Fills a sidecar state with synthetic marks that come out the same on every call, since no clock
 * or outside random source is read. Both public functions choose a page and a running index on
 * that page, and the shared helper derives the mark's id, kind and position from those two numbers
 * alone.
 */
#include "bench/pdf_export/marks.hpp"

#include <cstdint>
#include <vector>

#include <fmt/format.h>

namespace bench::pdf_export {

using namespace client;

namespace {

// Mark number `i` of page `p`, of the kind `i` names in turn, placed on a grid of 25 by 20.
void add_mark(sidecar::SidecarState& s, int p, int i) {
  // Keys the maps below, so a page and index used twice would overwrite the earlier mark instead
  // of adding one.
  const auto id = fmt::format("{}-{}", p, i);
  // Integer division picks the row: i = 37 gives column 12, row 1, so x = 0.48, y = 0.05. From i =
  // 500 on, the cells repeat.
  const float x = static_cast<float>(i % 25) / 25.0f, y = static_cast<float>(i / 25 % 20) / 20.0f;
  const auto page = static_cast<uint16_t>(p);
  switch (i % 10) {
    case 0: {
      model::StrokeData d{id, "", page, {}, {200, 0, 0, 255}, 2};
      for (int k = 0; k < 24; ++k) d.points.push_back({x + 0.001f * static_cast<float>(k), y + 0.01f});
      s.strokes[id] = d;
      break;
    }
    case 1: s.voice_highlights[id] = {id, "", page, {{x, y}, {x + 0.03f, y}}, 1, 6, {0, 0, 200, 128}}; break;
    case 2: s.texts[id] = {id, "", page, {x, y}, "cresc.", {0, 0, 0, 255}, 10}; break;
    case 3: s.barres[id] = {id, "", page, {x, y}, {x + 0.1f, y}, "CV", {0, 120, 0, 255}, 2}; break;
    case 4: s.ligados[id] = {id, "", page, {x, y}, {x + 0.04f, y}, 0.01f, "H", {0, 0, 0, 255}, 1.5f, 8}; break;
    case 5: s.zorv_stamps[id] = {id, "", page, {x, y}, model::ZorvFinger::I, {0, 0, 0, 255}, 14}; break;
    case 6: s.string_stamps[id] = {id, "", page, {x, y}, model::StringNumber::S3, {0, 0, 0, 255}, 14}; break;
    case 7: {
      shared::notation_stamp::NotationStampData n;
      n.id = id;
      n.page_index = page;
      n.pos = {x, y};
      n.symbol = shared::notation_stamp::NotationSymbol::DynamicMF;
      s.notation_stamps[id] = n;
      break;
    }
    case 8: {
      model::FretboardDiagramData d;
      d.id = id;
      d.page_index = page;
      d.pos = {x, y};
      d.size = 30;
      d.dots = {{2, 1, 1}, {3, 2, 2}};
      s.fretboard_diagrams[id] = d;
      break;
    }
    default: {
      shared::staff_bar::StaffBarData b;
      b.id = id;
      b.page_index = page;
      b.pos = {x, y};
      b.length = 60;
      s.staff_bars[id] = b;
    }
  }
}

}  // namespace

sidecar::SidecarState marks(int page_count, int per_page) {
  sidecar::SidecarState s;
  for (int p = 0; p < page_count; ++p)
    for (int i = 0; i < per_page; ++i) add_mark(s, p, i);
  return s;
}

sidecar::SidecarState spread_marks(int page_count, int total) {
  sidecar::SidecarState s;
  std::vector<int> on(static_cast<std::size_t>(page_count), 0);
  // Must not be zero, because xorshift would then yield zero forever.
  uint32_t h = 2463534242u;
  for (int k = 0; k < total; ++k) {
    // xorshift: pages drawn unevenly, as a user marks some pages far more than others
    h ^= h << 13, h ^= h >> 17, h ^= h << 5;
    // Needs page_count of at least 1, being the divisor.
    const int a = static_cast<int>(h % static_cast<uint32_t>(page_count));
    // With 300 pages, a = 299 is redrawn among pages 0 to 75, while a = 297 stays.
    const int p = a % 3 == 0 ? a : static_cast<int>((h >> 8) % static_cast<uint32_t>(page_count / 4 + 1));
    // Counting per page keeps ids distinct and starts each page's kinds at strokes.
    add_mark(s, p, on[static_cast<std::size_t>(p)]++);
  }
  return s;
}

}  // namespace bench::pdf_export
