#pragma once
// Page geometry, pure computation: points, rectangles and their edges in page-normalised
// coordinates (x from 0 at the left edge to 1 at the right, y from 0 at the top to 1 at the
// bottom), the view's quarter turns and the crop and turn of a document. The canonical frame is the
// page as the PDF defines it; the view frame is the page after the view's quarter turns. Stored
// records keep canonical points. Shared by the page canvas, the placed records and the score map.
#include <array>
#include <cstdint>
#include <span>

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

// A point in page-normalised coordinates.
struct NormPoint {
  float x = 0;
  float y = 0;
  TESSALINE_RECORD(NormPoint, x, y)
  friend bool operator==(const NormPoint&, const NormPoint&) = default;
};

// The view turn as clockwise quarter turns, 0..3.
struct Rotation {
  uint8_t quarter_turns = 0;
  TESSALINE_NEWTYPE(Rotation, quarter_turns)

  // 90 → 1, 180 → 2, 270 → 3, anything else → 0.
  static Rotation from_degrees(int64_t degrees);
  uint16_t degrees() const { return static_cast<uint16_t>((quarter_turns % 4) * 90); }
  Rotation inverse() const { return Rotation{static_cast<uint8_t>((4 - quarter_turns % 4) % 4)}; }
  NormPoint to_view_point(float x, float y) const;       // canonical → view
  NormPoint to_canonical_point(float x, float y) const;  // view → canonical
  friend bool operator==(const Rotation&, const Rotation&) = default;
};

// The crop and turn of one document, shared by a whole room. The rectangle is in the view frame
// of its own rotation.
struct DocumentCrop {
  float left = 0;
  float top = 0;
  float right = 1;
  float bottom = 1;
  uint16_t rotation_degrees = 0;
  TESSALINE_RECORD(DocumentCrop, left, top, right, bottom, rotation_degrees)

  static constexpr std::size_t kStoredSize = 18;

  NormRect rect() const { return NormRect{left, top, right, bottom}; }
  Rotation rotation() const { return Rotation::from_degrees(rotation_degrees); }
  DocumentCrop sanitized() const;
  // Never fails: short input is the full page, odd values are made legal.
  static DocumentCrop decode(std::span<const uint8_t> bytes);
  std::array<uint8_t, kStoredSize> encode() const;
  DocumentCrop rotated_cw() const;
  DocumentCrop rotated_ccw() const;
  // A point 0..1 across the displayed (cropped, turned) area as a canonical page point.
  NormPoint display_to_canonical(float u, float v) const;
  // Canonical points of the displayed area's top-left, top-right, bottom-right, bottom-left.
  std::array<NormPoint, 4> uv_corners() const;
  // Width over height of the displayed area for the unturned page size (any unit).
  float display_aspect(float page_width, float page_height) const;
  friend bool operator==(const DocumentCrop&, const DocumentCrop&) = default;
};

// MapPoints: a placed record that anchors itself to page points offers
//   void map_points(F&& f)   with f(float x, float y) -> NormPoint, applied to each anchor point
// in place (sizes, lengths and styles stay as they are). to_canonical and to_view are built on it.
template <class R>
concept MapPoints = requires(R& r) {
  r.map_points([](float x, float y) { return NormPoint{x, y}; });
};

template <MapPoints R>
void to_canonical(R& record, Rotation q) {
  record.map_points([q](float x, float y) { return q.to_canonical_point(x, y); });
}

template <MapPoints R>
void to_view(R& record, Rotation q) {
  record.map_points([q](float x, float y) { return q.to_view_point(x, y); });
}

}  // namespace shared::document_geometry
