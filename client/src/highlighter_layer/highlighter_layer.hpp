#pragma once
// Highlighter ink as felt marker on paper: the strokes of one page become one mesh of opaque
// colours drawn with a multiply blend, so printed notes under the ink stay dark. Two strokes of
// one colour over each other are no darker than one: each pixel is covered once per colour (a
// stencil pass per colour), while different colours still multiply. Without a GPU render state
// the page painter asks for plain translucent shapes instead.
#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "client/src/theme/shapes.hpp"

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
// One colour's triangles: the index range, inner triangles first and the feathered edges after.
struct ColorGroup {
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
  bool operator==(const ColorGroup&) const = default;
};
struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<ColorGroup> groups;
  bool empty() const { return vertices.empty() && indices.empty(); }
};

// Strokes first, then voice marks, tessellated by the toolkit with 1-pixel feathering; records of
// the same multiply colour share one group.
Mesh mesh(const std::vector<HighlighterStroke>& strokes, const std::vector<VoiceMark>& voices, float pixels_per_point);

struct MultiplyCallback {
  Mesh mesh;
  std::uint32_t page_key = 0;
  theme::Rect rect;
};

using PageShape = std::variant<std::monostate, theme::Shapes, MultiplyCallback>;

PageShape shape(const std::vector<HighlighterStroke>& strokes, const std::vector<VoiceMark>& voices,
                const theme::Rect& rect, bool plain, std::uint32_t page_key, float pixels_per_point);

}  // namespace client::highlighter_layer
