#pragma once
// The laid-out drawing of a guide, diagram or mark in the caller's length unit, before the zoom:
// four lists painted in order (filled rectangles, strokes, dots, labels).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace shared::violin_guide {

using Vec2 = std::array<float, 2>;

struct LayoutRect {
  std::array<float, 4> rect = {0, 0, 0, 0};  // left, top, right, bottom
  std::array<std::uint8_t, 4> color = {0, 0, 0, 255};
  bool operator==(const LayoutRect&) const = default;
};

struct LayoutStroke {
  std::vector<Vec2> points;  // an open polyline
  float width = 1.0f;
  bool dashed = false;
  bool operator==(const LayoutStroke&) const = default;
};

struct LayoutDot {
  Vec2 center = {0, 0};
  float radius = 0;
  bool operator==(const LayoutDot&) const = default;
};

struct LayoutLabel {
  std::string text;
  Vec2 center = {0, 0};  // the text is centred on it
  float size = 0;
  bool operator==(const LayoutLabel&) const = default;
};

struct GuideLayout {
  std::vector<LayoutRect> rects;
  std::vector<LayoutStroke> strokes;
  std::vector<LayoutDot> dots;
  std::vector<LayoutLabel> labels;
  bool operator==(const GuideLayout&) const = default;

  // Left, top, right, bottom of every element: strokes widened by half their width, dots by their
  // radius, a label as a box 0.6 × size × characters wide and one size high. (0, 0, 0, 0) when
  // there is nothing.
  std::array<float, 4> bounds() const;
};

}  // namespace shared::violin_guide
