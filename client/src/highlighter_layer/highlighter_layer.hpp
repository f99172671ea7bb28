#pragma once
// Highlighter ink as felt marker on paper: the strokes of one page become one mesh of opaque
// colours drawn with a multiply blend, so printed notes under the ink stay dark. Without a GPU
// render state the page painter asks for plain translucent shapes instead.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "client/src/theme/shapes.hpp"
#include "platform/src/shell/paint_callback.hpp"

namespace client::highlighter_layer {

using theme::Vec2;

// One highlighter pen stroke: the polyline in screen points, the ink colour with its opacity
// (unmultiplied, bytes red, green, blue, alpha) and the full line width on screen. The page
// painter builds the page's list every frame, widths already multiplied by the zoom.
struct HighlighterStroke {
  std::vector<Vec2> points;
  std::array<std::uint8_t, 4> color{0, 0, 0, 0};
  float width = 0;
  bool operator==(const HighlighterStroke&) const = default;
};
// One voice highlight's polyline: the same fields, its width half the line width.
using VoiceMark = HighlighterStroke;

std::vector<Vec2> simplify(const std::vector<Vec2>& points);

std::optional<theme::Shape> stroke_shape(const HighlighterStroke& stroke, theme::Color32 color);
std::optional<theme::Shape> voice_shape(const VoiceMark& mark, theme::Color32 color);

struct MeshVertex {
  Vec2 pos;
  Vec2 uv;
  std::uint32_t color = 0;  // bytes red, green, blue, alpha in memory order
  bool operator==(const MeshVertex&) const = default;
};
struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  bool empty() const { return vertices.empty() && indices.empty(); }
};

// Strokes first, then voice marks, tessellated one after another by the toolkit (edges feathered
// by one pixel), each in its multiply colour made opaque.
Mesh mesh(const std::vector<HighlighterStroke>& strokes, const std::vector<VoiceMark>& voices, float pixels_per_point);

// The paint callback of one page: its mesh and the page's key, which names the GPU buffers the
// page keeps from frame to frame. `prepare` uploads the mesh, `paint` multiplies it into the
// frame (multiply_gl.cpp).
struct MultiplyCallback final : platform::shell::PaintCallback {
  Mesh mesh;
  std::uint32_t page_key = 0;
  MultiplyCallback() = default;
  MultiplyCallback(Mesh m, std::uint32_t key) : mesh(std::move(m)), page_key(key) {}
  void prepare(platform::shell::GpuResources& resources, const platform::shell::PaintInfo& info) override;
  void paint(platform::shell::GpuResources& resources, const platform::shell::PaintInfo& info) override;
};

// A paint callback over a rectangle of the screen.
struct CallbackShape {
  theme::Rect rect;
  MultiplyCallback callback;
};

using PageShape = std::variant<std::monostate, theme::Shapes, CallbackShape>;

PageShape shape(const std::vector<HighlighterStroke>& strokes, const std::vector<VoiceMark>& voices,
                const theme::Rect& rect, bool plain, std::uint32_t page_key, float pixels_per_point);

}  // namespace client::highlighter_layer
