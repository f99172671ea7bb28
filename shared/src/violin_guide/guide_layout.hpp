#pragma once
// The laid-out drawing of a guide, diagram or mark in the caller's length unit, before the zoom:
// four lists painted in order (filled bands, strokes, dots, texts).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace shared::violin_guide {

using Vec2 = std::array<float, 2>;

// A filled rectangle in its own colour (straight alpha).
struct GuideBand {
  float left = 0, top = 0, right = 0, bottom = 0;
  std::array<std::uint8_t, 4> colour = {0, 0, 0, 255};
  bool operator==(const GuideBand&) const = default;
};

struct GuideStroke {
  std::vector<Vec2> points;  // an open polyline
  float width = 1.0f;
  bool dashed = false;
  bool operator==(const GuideStroke&) const = default;
};

struct GuideDot {
  Vec2 centre = {0, 0};
  float radius = 0;
  bool operator==(const GuideDot&) const = default;
};

struct GuideText {
  std::string text;
  Vec2 centre = {0, 0};  // the text is centred on it
  float size = 0;
  bool operator==(const GuideText&) const = default;
};

struct GuideLayout {
  std::vector<GuideBand> bands;
  std::vector<GuideStroke> strokes;
  std::vector<GuideDot> dots;
  std::vector<GuideText> texts;
  bool operator==(const GuideLayout&) const = default;

  // Left, top, right, bottom of every element: strokes widened by half their width, dots by their
  // radius, a text as a box 0.6 × size × characters wide and one size high. (0, 0, 0, 0) when
  // there is nothing.
  std::array<float, 4> bounds() const;
};

}  // namespace shared::violin_guide
