#pragma once
#include "shared/src/document_geometry/content_bounds.hpp"

namespace client::geometry {

// A page's size in PDF points is the shared page geometry's.
using shared::document_geometry::PageSize;

}  // namespace client::geometry
