#pragma once
// The page the page-layer tests paint on: 400 × 600 points at scale 1, fully visible, showing the
// given document.
#include <cstdint>

#include "client/src/canvas/paint/page_markups.hpp"

namespace client::canvas::overlays {

inline paint::MarkupInput page_input(const platform::crdt::Doc& doc, std::uint16_t page, geometry::Rotation turn) {
  paint::MarkupInput in;
  in.placement.page_index = page;
  in.placement.page_rect = {{0, 0}, {400, 600}};
  in.placement.visible = in.placement.page_rect;
  in.placement.scale = 1;
  in.turn = turn;
  in.doc = &doc;
  return in;
}

}  // namespace client::canvas::overlays
