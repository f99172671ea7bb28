#pragma once
#include "shared/src/document_geometry/content_bounds.hpp"

namespace client::geometry {

// A page's size in PDF points and a box of whole pixels are the shared page geometry's.
using shared::document_geometry::PageSize;
using shared::document_geometry::PixelArea;

}  // namespace client::geometry
