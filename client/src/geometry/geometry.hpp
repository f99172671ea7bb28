#pragma once
// The page geometry under the client's own name: page-normalised coordinates, the view turn, the
// document's crop and the automatic crop (shared/src/document_geometry holds them).
#include "client/src/geometry/page_size.hpp"
#include "shared/src/document_geometry/geometry.hpp"

namespace client::geometry {

// Points, rectangles and edges, the turn and the crop are the shared page geometry's; the canvas
// names them here.
using shared::document_geometry::DocumentCrop;
using shared::document_geometry::Edge;
using shared::document_geometry::kMinCropSide;
using shared::document_geometry::NormPoint;
using shared::document_geometry::NormRect;
using shared::document_geometry::Rotation;
using shared::document_geometry::MapPoints;
using shared::document_geometry::to_canonical;
using shared::document_geometry::to_view;

// ---- content bounds and the automatic crop ----------------------------------------------------

using shared::document_geometry::auto_crop_rect;
using shared::document_geometry::detect_content_bounds;
using shared::document_geometry::detect_content_bounds_pixels;
using shared::document_geometry::detect_content_bounds_rgba;
using shared::document_geometry::kInkBelow;

}  // namespace client::geometry
