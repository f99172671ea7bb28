/*
 * Turns the highlighter strokes and voice marks of one page into what the painter draws. Each
 * record becomes a filled dot or an open path, after its points are thinned. With `plain` set,
 * those shapes are returned in their own translucent colours; otherwise they are tessellated into
 * one mesh, wrapped in a callback that carries the page key.
 */
#include "client/src/highlighter_layer/highlighter_layer.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "client/src/tools/ink.hpp"
#include "client/src/tools/markup_metrics.hpp"
#include "shared/src/markup_metrics/markup_metrics.hpp"

namespace client::highlighter_layer {

// Distance and direction are measured from the last point kept, so steps too small to keep add up
// until one counts. Lists of up to two points come back unchanged, even when both points coincide.
std::vector<Vec2> simplify(const std::vector<Vec2>& points) {
  if (points.size() <= 2) return points;
  std::vector<Vec2> out = {points.front()};
  std::optional<Vec2> dir;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Vec2 q = out.back();
    const Vec2 d = points[i] - q;
    const float len = std::hypot(d.x, d.y);
    if (len < 0.01f) continue;
    const Vec2 u = d * (1.0f / len);
    // Drops a point that turns back by more than about 150 degrees, leaving `dir` as it was. For x
    // = 0, 10, 5, 20 on one line, the 5 gives a dot product of -1 and is skipped, then 20 is kept.
    if (dir && u.x * dir->x + u.y * dir->y < -0.87f) continue;
    out.push_back(points[i]);
    dir = u;
  }
  return out;
}

namespace {

std::optional<theme::Shape> record_shape(const HighlighterStroke& e, theme::Color32 color, float dot_radius,
                                         float line_width) {
  if (e.points.empty()) return std::nullopt;
  if (e.points.size() == 1) return theme::CircleShape{e.points.front(), dot_radius, color, {}};
  std::vector<Vec2> pts = simplify(e.points);
  // Three or more points all within 0.01 of the first thin down to one, and such a record draws
  // nothing, unlike a true single point.
  if (pts.size() < 2) return std::nullopt;
  return theme::PathShape{std::move(pts), false, theme::kTransparent, theme::Stroke{line_width, color}};
}

theme::Color32 unmultiplied(std::array<std::uint8_t, 4> c) { return theme::Color32{c[0], c[1], c[2], c[3]}; }

}  // namespace

std::optional<theme::Shape> stroke_shape(const HighlighterStroke& s, theme::Color32 color) {
  return record_shape(s, color, s.width * 0.5f, s.width);
}

std::optional<theme::Shape> voice_shape(const VoiceMark& v, theme::Color32 color) {
  return record_shape(v, color, v.width, 2 * v.width);
}

Mesh mesh(const std::vector<HighlighterStroke>& strokes, const std::vector<VoiceMark>& voices, float pixels_per_point) {
  // The toolkit's tessellator with anti-aliased lines and fills: edges feathered over one pixel,
  // curves flattened to within 0.1 points; nothing clipped.
  ImDrawListSharedData shared;
  shared.InitialFlags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill;
  shared.CurveTessellationTol = 0.1f;
  shared.SetCircleTessellationMaxError(0.30f);
  ImDrawList dl(&shared);
  dl._ResetForNewFrame();
  dl.Flags = shared.InitialFlags;
  // One pixel in points: 0.5 at two pixels per point. Set after the reset, which restores the
  // default scale.
  dl._FringeScale = pixels_per_point > 0 ? 1.0f / pixels_per_point : 1.0f;
  dl.PushClipRect({-1e7f, -1e7f}, {1e7f, 1e7f});

  auto add = [&](const HighlighterStroke& e, bool voice) {
    // The colour's alpha blended into white: what the ink multiplies the page by (made opaque).
    const auto rgb = shared::markup_metrics::multiply_paint_rgb(e.color);
    // Full alpha matters later: `cover_order` tells inner triangles from feathered ones by alpha
    // 255.
    const ImU32 col = IM_COL32(rgb[0], rgb[1], rgb[2], 255);
    // Only the geometry is used here, so black is never drawn; `col` paints it.
    const auto s = voice ? voice_shape(e, theme::kBlack) : stroke_shape(e, theme::kBlack);
    if (!s) return;
    if (const auto* c = std::get_if<theme::CircleShape>(&*s)) {
      dl.AddCircleFilled({c->center.x, c->center.y}, c->radius, col);
    } else if (const auto* p = std::get_if<theme::PathShape>(&*s)) {
      std::vector<ImVec2> pts;
      pts.reserve(p->points.size());
      for (Vec2 q : p->points) pts.push_back({q.x, q.y});
      dl.AddPolyline(pts.data(), int(pts.size()), col, ImDrawFlags_None, p->stroke.width);
    }
  };
  for (const auto& s : strokes) add(s, false);
  for (const auto& v : voices) add(v, true);
  // The draw list's indices (32-bit) count from its first vertex: the page's mesh as it is.
  static_assert(sizeof(ImDrawIdx) == sizeof(std::uint32_t));
  Mesh out;
  if (dl.IdxBuffer.Size == 0) return out;
  out.vertices.reserve(std::size_t(dl.VtxBuffer.Size));
  for (const ImDrawVert& v : dl.VtxBuffer) out.vertices.push_back({{v.pos.x, v.pos.y}, {v.uv.x, v.uv.y}, v.col});
  out.indices.assign(dl.IdxBuffer.begin(), dl.IdxBuffer.end());
  return out;
}

PageShape shape(const std::vector<HighlighterStroke>& strokes, const std::vector<VoiceMark>& voices,
                const theme::Rect& rect, bool plain, std::uint32_t page_key, float pixels_per_point) {
  if (strokes.empty() && voices.empty()) return std::monostate{};
  if (plain) {
    theme::Shapes out;
    for (const auto& s : strokes) {
      const auto c = unmultiplied(s.color);
      if (auto sh = stroke_shape(s, theme::from_unmultiplied(c.r, c.g, c.b, c.a))) out.push_back(std::move(*sh));
    }
    for (const auto& v : voices) {
      const auto c = unmultiplied(v.color);
      if (auto sh = voice_shape(v, theme::from_unmultiplied(c.r, c.g, c.b, c.a))) out.push_back(std::move(*sh));
    }
    // May be an empty list when no record gave a shape, whereas the mesh branch returns monostate
    // then.
    return out;
  }
  Mesh m = mesh(strokes, voices, pixels_per_point);
  if (m.empty()) return std::monostate{};
  return CallbackShape{rect, MultiplyCallback(std::move(m), page_key)};
}

}  // namespace client::highlighter_layer
