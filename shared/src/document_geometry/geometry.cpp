/*
 * Keeps crop rectangles legal, turns points between the page's own frame and the turned view, and
 * packs a crop into 18 bytes. A crop's rectangle lives in the view frame of its own rotation, so
 * turning the document moves the rectangle along with the angle. Finding a page point applies the
 * crop first and undoes the turn second.
 */
#include "shared/src/document_geometry/geometry.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace shared::document_geometry {

NormRect NormRect::clamped() const {
  // This test comes first because std::clamp lets NaN through.
  if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom))) return full();
  NormRect r{std::clamp(left, 0.f, 1.f), std::clamp(top, 0.f, 1.f), std::clamp(right, 0.f, 1.f),
             std::clamp(bottom, 0.f, 1.f)};
  // A short or inverted side grows rightward from left, which is first pulled back to 0.8 at most:
  // 0.9..0.95 becomes 0.8..1, and 0.7..0.3 becomes 0.7..0.9.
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
    // The opposite edge stays put and limits the move: with right at 0.5, left stops at 0.3. The
    // inner max and min keep std::clamp's low bound from passing its high one.
    case Edge::Left: r.left = std::clamp(value, 0.f, std::max(right - kMinCropSide, 0.f)); break;
    case Edge::Top: r.top = std::clamp(value, 0.f, std::max(bottom - kMinCropSide, 0.f)); break;
    case Edge::Right: r.right = std::clamp(value, std::min(left + kMinCropSide, 1.f), 1.f); break;
    case Edge::Bottom: r.bottom = std::clamp(value, std::min(top + kMinCropSide, 1.f), 1.f); break;
  }
  return r;
}

namespace {

uint16_t snap_rotation(uint16_t degrees) { return (degrees == 90 || degrees == 180 || degrees == 270) ? degrees : 0; }

float read_f32(const uint8_t* p) {
  uint32_t u = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  return std::bit_cast<float>(u);
}

void write_f32(uint8_t* p, float f) {
  uint32_t u = std::bit_cast<uint32_t>(f);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

}  // namespace

Rotation Rotation::from_degrees(int64_t degrees) {
  switch (degrees) {
    case 90: return Rotation{1};
    case 180: return Rotation{2};
    case 270: return Rotation{3};
    default: return Rotation{0};
  }
}

NormPoint Rotation::to_view_point(float x, float y) const {
  switch (quarter_turns % 4) {
    // A clockwise quarter turn takes the page's top-left (0, 0) to the view's top-right (1, 0).
    case 1: return {1 - y, x};
    case 2: return {1 - x, 1 - y};
    case 3: return {y, 1 - x};
    default: return {x, y};
  }
}

NormPoint Rotation::to_canonical_point(float x, float y) const {
  switch (quarter_turns % 4) {
    // Cases 1 and 3 are swapped against to_view_point, since each undoes the other.
    case 1: return {y, 1 - x};
    case 2: return {1 - x, 1 - y};
    case 3: return {1 - y, x};
    default: return {x, y};
  }
}

DocumentCrop DocumentCrop::sanitized() const {
  NormRect r = rect().clamped();
  return DocumentCrop{r.left, r.top, r.right, r.bottom, snap_rotation(rotation_degrees)};
}

DocumentCrop DocumentCrop::decode(std::span<const uint8_t> bytes) {
  if (bytes.size() < kStoredSize) return DocumentCrop{};
  const uint8_t* p = bytes.data();
  DocumentCrop c{read_f32(p), read_f32(p + 4), read_f32(p + 8), read_f32(p + 12),
                 static_cast<uint16_t>(p[16] | p[17] << 8)};
  return c.sanitized();
}

std::array<uint8_t, DocumentCrop::kStoredSize> DocumentCrop::encode() const {
  // Values are written as they stand; illegal ones are repaired when decode() reads them.
  std::array<uint8_t, kStoredSize> out{};
  write_f32(out.data(), left);
  write_f32(out.data() + 4, top);
  write_f32(out.data() + 8, right);
  write_f32(out.data() + 12, bottom);
  out[16] = static_cast<uint8_t>(rotation_degrees);
  out[17] = static_cast<uint8_t>(rotation_degrees >> 8);
  return out;
}

DocumentCrop DocumentCrop::rotated_cw() const {
  uint16_t rot = snap_rotation(rotation_degrees);
  // Corners follow the quarter turn x' = 1 - y, y' = x. Because 1 - y reverses order, min and max
  // sort the edges again: top 0.1 and bottom 0.4 become left 0.6 and right 0.9.
  return DocumentCrop{std::min(1 - top, 1 - bottom), std::min(left, right), std::max(1 - top, 1 - bottom),
                      std::max(left, right), static_cast<uint16_t>((rot + 90) % 360)};
}

DocumentCrop DocumentCrop::rotated_ccw() const {
  uint16_t rot = snap_rotation(rotation_degrees);
  return DocumentCrop{std::min(top, bottom), std::min(1 - left, 1 - right), std::max(top, bottom),
                      std::max(1 - left, 1 - right), static_cast<uint16_t>((rot + 270) % 360)};
}

NormPoint DocumentCrop::display_to_canonical(float u, float v) const {
  float x = left + u * (right - left);
  float y = top + v * (bottom - top);
  // At 90 degrees without a crop, the display's top-left (0, 0) comes from the page's bottom-left
  // (0, 1).
  return Rotation::from_degrees(rotation_degrees).to_canonical_point(x, y);
}

std::array<NormPoint, 4> DocumentCrop::uv_corners() const {
  return {display_to_canonical(0, 0), display_to_canonical(1, 0), display_to_canonical(1, 1),
          display_to_canonical(0, 1)};
}

float DocumentCrop::display_aspect(float page_width, float page_height) const {
  // The rectangle is in the turned frame, so the page's sides are swapped to match: an uncropped
  // 612 by 792 page at 90 gives 792 / 612, about 1.29.
  if (rotation_degrees == 90 || rotation_degrees == 270) std::swap(page_width, page_height);
  float w = page_width * (right - left);
  float h = page_height * (bottom - top);
  return (h > 0 && w > 0) ? w / h : 1.0f;
}

}  // namespace shared::document_geometry
