#include "shared/src/document_geometry/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace shared::document_geometry {

NormRect NormRect::clamped() const {
  if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom))) return full();
  NormRect r{std::clamp(left, 0.f, 1.f), std::clamp(top, 0.f, 1.f), std::clamp(right, 0.f, 1.f),
             std::clamp(bottom, 0.f, 1.f)};
  if (!(r.right - r.left >= kMinCropSide)) {
    r.left = std::min(r.left, 1 - kMinCropSide);
    r.right = r.left + kMinCropSide;
  }
  if (!(r.bottom - r.top >= kMinCropSide)) {
    r.top = std::min(r.top, 1 - kMinCropSide);
    r.bottom = r.top + kMinCropSide;
  }
  return r;
}

NormRect NormRect::with_edge(Edge edge, float value) const {
  if (!std::isfinite(value)) return *this;
  NormRect r = *this;
  switch (edge) {
    case Edge::Left: r.left = std::clamp(value, 0.f, std::max(right - kMinCropSide, 0.f)); break;
    case Edge::Top: r.top = std::clamp(value, 0.f, std::max(bottom - kMinCropSide, 0.f)); break;
    case Edge::Right: r.right = std::clamp(value, std::min(left + kMinCropSide, 1.f), 1.f); break;
    case Edge::Bottom: r.bottom = std::clamp(value, std::min(top + kMinCropSide, 1.f), 1.f); break;
  }
  return r;
}

}  // namespace shared::document_geometry
