#pragma once
// Vector shapes that painters return and tests compare. They are handed to the toolkit in one
// place (draw.hpp), where the premultiplied colours are converted.
#include <cstdint>
#include <string>
#include <span>
#include <variant>
#include <vector>

#include "client/src/theme/color.hpp"

namespace client::theme {

struct Vec2 {
  float x = 0, y = 0;
  constexpr bool operator==(const Vec2&) const = default;
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float k) const { return {x * k, y * k}; }
};

struct Rect {
  Vec2 min, max;
  constexpr bool operator==(const Rect&) const = default;
  constexpr float width() const { return max.x - min.x; }
  constexpr float height() const { return max.y - min.y; }
  constexpr Vec2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
  constexpr Rect expand(float dx, float dy) const { return {{min.x - dx, min.y - dy}, {max.x + dx, max.y + dy}}; }
  constexpr Rect shrink(float d) const { return expand(-d, -d); }
  constexpr Rect translate(Vec2 d) const { return {min + d, max + d}; }
  constexpr bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  static constexpr Rect from_size(Vec2 at, Vec2 size) { return {at, at + size}; }
};

struct Stroke {
  float width = 0;
  Color32 color = kTransparent;
  constexpr bool operator==(const Stroke&) const = default;
  constexpr bool visible() const { return width > 0 && color.a > 0; }
};

struct Vertex {
  Vec2 pos;
  Color32 color;
  bool operator==(const Vertex&) const = default;
};
struct MeshShape {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  bool operator==(const MeshShape&) const = default;
};
struct LineShape {
  Vec2 a, b;
  Stroke stroke;
  bool operator==(const LineShape&) const = default;
};
struct PathShape {
  std::vector<Vec2> points;
  bool closed = false;
  Color32 fill = kTransparent;
  Stroke stroke;
  bool operator==(const PathShape&) const = default;
};
struct CircleShape {
  Vec2 center;
  float radius = 0;
  Color32 fill = kTransparent;
  Stroke stroke;
  bool operator==(const CircleShape&) const = default;
};
struct EllipseShape {
  Vec2 center, radius;
  Color32 fill = kTransparent;
  Stroke stroke;
  bool operator==(const EllipseShape&) const = default;
};
struct RectShape {
  Rect rect;
  float rounding = 0;
  Color32 fill = kTransparent;
  Stroke stroke;
  bool operator==(const RectShape&) const = default;
};
// A soft shadow of a rounded rectangle (blur is the width of the fade).
struct ShadowShape {
  Rect rect;
  float rounding = 0;
  Vec2 offset;
  float blur = 0, spread = 0;
  Color32 color;
  bool operator==(const ShadowShape&) const = default;
};
// Italic: the proportional face's italic (the upright face where the atlas has no italic yet).
enum class Family : uint8_t { Proportional, Monospace, Serif, Smufl, Italic };
struct TextShape {
  Vec2 pos;     // where the anchor lies
  Vec2 anchor;  // 0..1 of the text's size: (0.5, 0.5) centres it
  std::string text;
  float size = 13;
  Family family = Family::Proportional;
  Color32 color;
  // Placed by the box its glyphs' ink covers rather than by its line box (a lone glyph then sits
  // on its visible centre); the line box when the text has no ink.
  bool ink_aligned = false;
  // Drawn slanted: the upright glyphs sheared about the middle of the box they are placed in (for
  // a face without an italic of its own; the words of notation marks take Family::Italic).
  bool italic = false;
  bool operator==(const TextShape&) const = default;
};

using Shape =
    std::variant<MeshShape, LineShape, PathShape, CircleShape, EllipseShape, RectShape, ShadowShape, TextShape>;
using Shapes = std::vector<Shape>;

// Dashes along a segment: dash and gap lengths in points.
void dashed_line(Shapes& out, Vec2 a, Vec2 b, float dash, float gap, Stroke stroke);
// Dashes along a polyline, the pattern running on across its corners and starting with a dash at
// the first point; a dash that turns a corner is one line a side.
void dashed_path(Shapes& out, std::span<const Vec2> points, float dash, float gap, Stroke stroke);

}  // namespace client::theme
