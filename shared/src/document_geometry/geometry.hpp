#pragma once
// Page-normalised rectangles and their edges: x from 0 at the left edge to 1 at the right, y from
// 0 at the top to 1 at the bottom. Shared by the page canvas and the score map.
#include <cstdint>

#include "base/src/fields.hpp"

namespace shared::document_geometry {

enum class Edge : uint8_t { Left, Top, Right, Bottom };
TESSALINE_ENUM(Edge, Left, Top, Right, Bottom)

// The smallest side a crop rectangle may have.
inline constexpr float kMinCropSide = 0.2f;

struct NormRect {
  float left = 0;
  float top = 0;
  float right = 1;
  float bottom = 1;
  TESSALINE_RECORD(NormRect, left, top, right, bottom)

  static constexpr NormRect full() { return NormRect{0, 0, 1, 1}; }
  // Every edge into 0..1, each side at least 0.2; any non-finite edge gives the full page.
  NormRect clamped() const;
  // One edge moved to the value, kept legal; a non-finite value changes nothing.
  NormRect with_edge(Edge edge, float value) const;
  friend bool operator==(const NormRect&, const NormRect&) = default;
};

}  // namespace shared::document_geometry
