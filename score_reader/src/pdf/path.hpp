#pragma once
// One drawn path of a page (or one glyph outline), collected while its construction operators are
// walked, and the questions by which the reader classifies its ink. Works in the caller's
// coordinates (page points, y upwards) and applies no transform of its own.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "score_reader/src/primitives.hpp"

namespace score_reader::pdf {

struct P {
  float x = 0;
  float y = 0;
  friend bool operator==(const P&, const P&) = default;
};

struct Segment {
  P a, b;
  friend bool operator==(const Segment&, const Segment&) = default;
};

// (min x, min y, max x, max y)
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

class Path {
 public:
  std::vector<Segment> segments;
  std::vector<Box> rects;
  std::vector<std::array<P, 4>> quads;
  std::vector<P> corners;
  std::vector<std::array<P, 4>> curves;
  std::vector<std::vector<P>> subpaths;
  std::optional<Box> bbox;
  std::optional<P> start;
  std::optional<P> current;
  float line_width = 0;
  uint32_t subpath_count = 0;
  bool has_curves = false;
  bool thin = false;
  bool hairline = false;

  // Written out so that `Path()` builds the members alone, without first clearing every byte.
  Path() {}

  // Empty again, as a new path is, keeping the storage of its lists for the next one.
  void clear();
  void grow(P p);
  void move_to(P p);
  void line_to(P p);
  // Records the curve only: callers then set has_curves, grow bbox by the three points, make the
  // end current and empty corners.
  void curve_to(P c1, P c2, P end);
  void close_subpath();
  void close_rect_check();
  void drop_collinear();
  // Drops a trailing subpath that holds a single point.
  void drop_lone_point();

  primitives::Ink shape(Box box) const;
  bool cut_to(Box clip);
  std::optional<std::pair<P, P>> tips() const;
  std::vector<std::tuple<float, float, float>> arc_band(bool closed, bool stroked) const;
  std::optional<float> lens_ink_height_capped(float tolerance) const;

  bool empty() const { return subpaths.empty() && segments.empty() && curves.empty(); }
};

}  // namespace score_reader::pdf
