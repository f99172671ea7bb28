/*
 * Collects a path's operators into several parallel views: straight segments, raw curves,
 * flattened subpaths, a bounding box and the corners of the subpath being drawn. Each time a
 * subpath ends, its corners are tested and emptied, which yields the quads and rectangles. The
 * remaining methods read these views to clip the path, rasterise it or measure its shape. They do
 * not keep the views in step: clipping changes rectangles, quads and segments, while curves,
 * subpaths and the bounding box stay as drawn.
 */
#include "score_reader/src/pdf/path.hpp"

#include <algorithm>
#include <cmath>

namespace score_reader::pdf {

void Path::clear() {
  segments.clear();
  rects.clear();
  quads.clear();
  corners.clear();
  curves.clear();
  subpaths.clear();
  bbox.reset();
  start.reset();
  current.reset();
  line_width = 0;
  subpath_count = 0;
  has_curves = false;
  thin = false;
  hairline = false;
}

void Path::grow(P p) {
  if (!bbox) {
    bbox = Box{p.x, p.y, p.x, p.y};
    return;
  }
  bbox->x0 = std::min(bbox->x0, p.x);
  bbox->y0 = std::min(bbox->y0, p.y);
  bbox->x1 = std::max(bbox->x1, p.x);
  bbox->y1 = std::max(bbox->y1, p.y);
}

// A move directly followed by another move leaves a subpath of one point; it is removed and taken
// off the count, so that subpath_count matches what was drawn.
void Path::drop_lone_point() {
  if (!subpaths.empty() && subpaths.back().size() == 1) {
    subpaths.pop_back();
    if (subpath_count > 0) --subpath_count;
  }
}

void Path::move_to(P p) {
  // The corners of the previous subpath must be examined before they are replaced below.
  close_rect_check();
  drop_lone_point();
  ++subpath_count;
  grow(p);
  start = p;
  current = p;
  corners.assign(1, p);
  subpaths.push_back({p});
}

void Path::line_to(P p) {
  // Without a current point there is nothing to join, but the point still enlarges the box and
  // becomes current.
  if (current) segments.push_back({*current, p});
  grow(p);
  current = p;
  corners.push_back(p);
  if (!subpaths.empty()) subpaths.back().push_back(p);
}

void Path::curve_to(P c1, P c2, P end) {
  if (!current) return;
  P p0 = *current;
  curves.push_back({p0, c1, c2, end});
  if (subpaths.empty()) return;
  auto at = [&](float w0, float w1, float w2, float w3) {
    // Products before sums, in a fixed order.
    float x = w0 * p0.x + w1 * c1.x + w2 * c2.x + w3 * end.x;
    float y = w0 * p0.y + w1 * c1.y + w2 * c2.y + w3 * end.y;
    return P{x, y};
  };
  auto& poly = subpaths.back();
  // The weights are those of a cubic Bézier at t = 0.25, 0.5 and 0.75; at 0.25 the first is 0.75
  // cubed, 0.421875. With the end point, each curve adds four points to the flattened subpath.
  poly.push_back(at(0.421875f, 0.421875f, 0.140625f, 0.015625f));
  poly.push_back(at(0.125f, 0.375f, 0.375f, 0.125f));
  poly.push_back(at(0.015625f, 0.140625f, 0.421875f, 0.421875f));
  poly.push_back(end);
}

// Adds the closing segment only if the pen is not already at the start. The flattened subpath gets
// no closing point; shape joins its last point to the first itself.
void Path::close_subpath() {
  if (current && start) {
    if (!(*current == *start)) {
      segments.push_back({*current, *start});
      corners.push_back(*start);
    }
    current = start;
  }
  close_rect_check();
}

// Four corners always give a quad, and also a rectangle if they are nearly upright. Since the
// corners are emptied, a second call in a row adds nothing.
void Path::close_rect_check() {
  // The corners are emptied whatever is found; their storage stays for the next subpath.
  struct Emptied {
    std::vector<P>& v;
    ~Emptied() { v.clear(); }
  } emptied{corners};
  const std::vector<P>& c = corners;
  std::size_t n = c.size();
  if (n < 2) return;
  // A repeat of the first corner merely closes the outline, so five corners with equal ends count
  // as four.
  if (c[n - 1] == c[0]) --n;
  if (n != 4) return;
  quads.push_back({c[0], c[1], c[2], c[3]});
  for (int i = 0; i < 4; ++i) {
    P a = c[i], b = c[(i + 1) % 4];
    // Every edge must be within 0.25 of horizontal or vertical; a slanted beam shape therefore
    // stays a quad without a rectangle.
    if (!(std::fabs(b.x - a.x) < 0.25f || std::fabs(b.y - a.y) < 0.25f)) return;
  }
  Box r{c[0].x, c[0].y, c[0].x, c[0].y};
  for (std::size_t k = 0; k < 4; ++k) {
    const P& p = c[k];
    r.x0 = std::min(r.x0, p.x);
    r.y0 = std::min(r.y0, p.y);
    r.x1 = std::max(r.x1, p.x);
    r.y1 = std::max(r.y1, p.y);
  }
  rects.push_back(r);
}

namespace {
bool near(P a, P b, float tol) { return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol; }
}  // namespace

// Simplifies the corners alone, leaving segments and subpaths as they are. It has to run before
// close_rect_check, which empties them: (0,0) (5,0) (10,0) (10,4) (0,4) loses (5,0) and then
// passes as a rectangle.
void Path::drop_collinear() {
  auto& c = corners;
  // An outline that runs on over its first edge, A B C D A B, loses the repeated pair.
  if (c.size() >= 5 && near(c[c.size() - 2], c[0], 0.01f) && near(c.back(), c[1], 0.01f)) {
    c.pop_back();
    c.pop_back();
  }
  if (c.size() >= 2 && near(c.back(), c[0], 0.01f)) c.pop_back();
  std::size_t i = 0;
  while (c.size() >= 4 && i < c.size()) {
    std::size_t n = c.size();
    P prev = c[(i + n - 1) % n], cur = c[i], next = c[(i + 1) % n];
    float ax = cur.x - prev.x, ay = cur.y - prev.y;
    float bx = next.x - cur.x, by = next.y - cur.y;
    float dot = ax * bx + ay * by;
    float cross = std::fabs(ax * by - ay * bx);
    float la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
    // Cross over both lengths is the sine of the turn, so turns up to about half a degree are
    // dropped, as are repeated points. The dot test keeps corners where the path doubles back.
    if (dot >= 0 && cross <= 0.01f * la * lb) {
      c.erase(c.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// Samples the path on a grid of 16 rows by 8 columns laid over the box, with row 0 at the top
// because y points upwards.
primitives::Ink Path::shape(Box box) const {
  primitives::Ink ink;
  if (subpaths.empty()) return ink;
  float w = box.x1 - box.x0, h = box.y1 - box.y0;
  // Even-odd fill at each cell's centre: a cell is inside when an odd number of the edges
  // crossing its row's centre line lie to its right. Each edge is visited once and flips, in
  // every row whose centre line it crosses, the cells left of the crossing.
  std::array<float, 16> sy;
  // A box from y 0 to 16 has its centre lines at 15.5, 14.5 and so on down to 0.5.
  for (int r = 0; r < 16; ++r) sy[r] = box.y1 - (float(r) + 0.5f) * h / 16.0f;
  std::array<float, 8> sx;
  for (int col = 0; col < 8; ++col) sx[col] = box.x0 + (float(col) + 0.5f) * w / 8.0f;
  // The centre lines fall row by row in a box of positive height; then the rows an edge
  // crosses are the run of centre lines between its ends, found by halving.
  bool falling = true;
  for (int r = 1; r < 16; ++r) falling = falling && sy[r] <= sy[r - 1];
  std::array<uint8_t, 16> rows{};
  auto cross = [&](int r, P a, P b) {
    // An end exactly on the line counts as not above it, so a vertex there is not counted twice.
    // Horizontal edges never pass, which keeps the division below from being by zero.
    if ((a.y > sy[r]) == (b.y > sy[r])) return;
    const float cx = a.x + (sy[r] - a.y) / (b.y - a.y) * (b.x - a.x);
    uint8_t left = 0;
    for (int col = 0; col < 8; ++col)
      if (sx[col] < cx) left |= uint8_t(1u << col);
    // With crossings at x 1 and 5, a centre at 2 is flipped once and ends inside; one at 0.5 is
    // flipped twice and ends outside.
    rows[r] ^= left;
  };
  for (const auto& poly : subpaths) {
    const std::size_t n = poly.size();
    for (std::size_t k = 0; k < n; ++k) {
      const P a = poly[k], b = poly[k + 1 == n ? 0 : k + 1];
      // The search by halving needs ordered values; a NaN end or a box of negative height falls
      // back to trying every row.
      if (falling && !std::isnan(a.y) && !std::isnan(b.y)) {
        const float lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        // Lines at or above the higher end, or below the lower, cannot be crossed.
        int r = int(std::partition_point(sy.begin(), sy.end(), [&](float v) { return v >= hi; }) - sy.begin());
        for (; r < 16 && sy[r] >= lo; ++r) cross(r, a, b);
      } else {
        for (int r = 0; r < 16; ++r) cross(r, a, b);
      }
    }
  }
  for (int r = 0; r < 16; ++r)
    for (int col = 0; col < 8; ++col)
      if ((rows[r] >> col) & 1) ink.set(r, col);
  return ink;
}

// Returns false, changing nothing, only if the bounding box lies wholly outside; merely touching
// the clip is not outside. A true result can still leave the lists empty.
bool Path::cut_to(Box clip) {
  if (bbox && (bbox->x0 > clip.x1 || bbox->y0 > clip.y1 || clip.x0 > bbox->x1 || clip.y0 > bbox->y1)) return false;
  {
    std::vector<Box> kept;
    for (Box r : rects) {
      Box c{std::max(r.x0, clip.x0), std::max(r.y0, clip.y0), std::min(r.x1, clip.x1), std::min(r.y1, clip.y1)};
      if (c.x1 - c.x0 > 0 && c.y1 - c.y0 > 0) kept.push_back(c);
    }
    rects = std::move(kept);
  }
  {
    std::vector<std::array<P, 4>> kept;
    for (const auto& q : quads) {
      std::array<int, 4> ord{0, 1, 2, 3};
      std::stable_sort(ord.begin(), ord.end(), [&](int a, int b) { return std::strong_order(q[a].x, q[b].x) < 0; });
      float lx = q[ord[0]].x, rx = q[ord[3]].x;
      if (lx > clip.x1 || rx < clip.x0) continue;
      // Only quads with two nearly upright sides are cut; other shapes that reach into the clip's
      // x range are kept whole. The clip's y limits play no part for quads.
      if (std::fabs(q[ord[1]].x - lx) > 0.5f || rx - lx < 0.5f || std::fabs(q[ord[2]].x - rx) > 0.5f) {
        kept.push_back(q);
        continue;
      }
      float nl = std::max(lx, clip.x0), nr = std::min(rx, clip.x1);
      if (nr <= nl) continue;
      // Upper and lower corner on each side: strictly greater y is upper; on equal y, the second.
      auto split = [&](int i0, int i1, int& upper, int& lower) {
        if (q[i0].y > q[i1].y) {
          upper = i0;
          lower = i1;
        } else {
          upper = i1;
          lower = i0;
        }
      };
      int lu, ll, ru, rl;
      split(ord[0], ord[1], lu, ll);
      split(ord[2], ord[3], ru, rl);
      auto y_at = [&](P a, P b, float x) {
        if (b.x == a.x) return a.y;
        return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
      };
      std::array<P, 4> out = q;
      P ulp = q[lu], urp = q[ru], llp = q[ll], lrp = q[rl];
      // New corners slide along the upper and lower edges, preserving the slant: an upper edge
      // from (0,10) to (20,14) cut at x 5 starts at y 11. Each corner keeps its index, so the
      // corner order survives.
      out[lu] = P{nl, y_at(ulp, urp, nl)};
      out[ru] = P{nr, y_at(ulp, urp, nr)};
      out[ll] = P{nl, y_at(llp, lrp, nl)};
      out[rl] = P{nr, y_at(llp, lrp, nr)};
      kept.push_back(out);
    }
    quads = std::move(kept);
  }
  {
    std::vector<Segment> kept;
    for (Segment s : segments) {
      // Level and upright segments are trimmed along their length and dropped if they lie beside
      // the clip or have no length left. Slanted ones are kept uncut.
      if (std::fabs(s.a.y - s.b.y) < 0.25f) {
        float lo = std::max(std::min(s.a.x, s.b.x), clip.x0);
        float hi = std::min(std::max(s.a.x, s.b.x), clip.x1);
        if (lo < hi && s.a.y >= clip.y0 && s.a.y <= clip.y1) kept.push_back({{lo, s.a.y}, {hi, s.b.y}});
      } else if (std::fabs(s.a.x - s.b.x) < 0.25f) {
        float lo = std::max(std::min(s.a.y, s.b.y), clip.y0);
        float hi = std::min(std::max(s.a.y, s.b.y), clip.y1);
        if (lo < hi && s.a.x >= clip.x0 && s.a.x <= clip.x1) kept.push_back({{s.a.x, lo}, {s.b.x, hi}});
      } else {
        kept.push_back(s);
      }
    }
    segments = std::move(kept);
  }
  return true;
}

// Compares only the ends of curves and segments, not control points, and keeps the first one found
// on equal x. Empty when there are neither curves nor segments.
std::optional<std::pair<P, P>> Path::tips() const {
  std::optional<P> left, right;
  auto consider = [&](P p) {
    if (!left || p.x < left->x) left = p;
    if (!right || p.x > right->x) right = p;
  };
  for (const auto& c : curves) {
    consider(c[0]);
    consider(c[3]);
  }
  for (const auto& s : segments) {
    consider(s.a);
    consider(s.b);
  }
  if (!left) return std::nullopt;
  return std::make_pair(*left, *right);
}

// Picks the subpath with the most points, the last among equals, and gives the lowest and highest
// y at up to 40 x positions, widened by half the line width.
std::vector<std::tuple<float, float, float>> Path::arc_band(bool closed, bool stroked) const {
  std::vector<std::tuple<float, float, float>> out;
  if (subpaths.empty()) return out;
  const std::vector<P>* best = &subpaths[0];
  for (const auto& poly : subpaths)
    if (poly.size() >= best->size()) best = &poly;
  if (best->size() < 2) return out;
  float mn = (*best)[0].x, mx = (*best)[0].x;
  for (const P& p : *best) {
    mn = std::min(mn, p.x);
    mx = std::max(mx, p.x);
  }
  if (mx - mn < 0.001f) return out;
  std::vector<P> pts = *best;
  float half;
  if (closed) {
    // The closing edge is added so that the outline is complete at every x; a filled shape without
    // a stroke gets no widening.
    pts.push_back(pts.front());
    half = stroked ? std::max(line_width, 0.1f) / 2.0f : 0.0f;
  } else {
    half = std::max(line_width, 0.1f) / 2.0f;
  }
  for (int k = 0; k < 40; ++k) {
    // The first and last samples sit on the exact ends, the others at the middle of their
    // fortieth: for a width of 40, 0, 1.5, 2.5 and so on, then 40.
    float sx = k == 0 ? mn : k == 39 ? mx : mn + (float(k) + 0.5f) / 40.0f * (mx - mn);
    float probe = std::clamp(sx, mn + 0.0001f, mx - 0.0001f);
    bool any = false;
    float lo = 0, hi = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      P a = pts[i], b = pts[i + 1];
      if (probe < std::min(a.x, b.x) || probe > std::max(a.x, b.x)) continue;
      // A nearly vertical step counts by its middle height, avoiding a division by almost zero.
      float y = std::fabs(b.x - a.x) < 0.000001f ? (a.y + b.y) / 2.0f : a.y + (b.y - a.y) * (probe - a.x) / (b.x - a.x);
      if (!any) {
        lo = hi = y;
        any = true;
      } else {
        lo = std::min(lo, y);
        hi = std::max(hi, y);
      }
    }
    if (any) out.emplace_back(sx, lo - half, hi + half);
  }
  return out;
}

// Accepts two curves that join end to end with all control points strictly on one side of the
// chord, as in a crescent, and returns the height of the flattened outline. With chord (0,0) to
// (10,0) and control heights 4, 4 and 3, 3, the outer curve peaks at 3, so the result is 3.
std::optional<float> Path::lens_ink_height_capped(float tol) const {
  if (curves.size() != 2) return std::nullopt;
  // Segments are tolerated only if shorter than the tolerance in x and y, such as a tiny closing
  // step.
  for (const auto& s : segments)
    if (!(std::fabs(s.a.x - s.b.x) < tol && std::fabs(s.a.y - s.b.y) < tol)) return std::nullopt;
  const auto& c1 = curves[0];
  const auto& c2 = curves[1];
  if (!near(c1[3], c2[0], tol) || !near(c2[3], c1[0], tol)) return std::nullopt;
  P s = c1[0];
  float dx = c1[3].x - s.x, dy = c1[3].y - s.y;
  int pos = 0, neg = 0;
  for (P q : {c1[1], c1[2], c2[1], c2[2]}) {
    float cr = (q.y - s.y) * dx - (q.x - s.x) * dy;
    if (cr > 0)
      ++pos;
    else if (cr < 0)
      ++neg;
  }
  if (pos != 4 && neg != 4) return std::nullopt;
  bool any = false;
  float lo = 0, hi = 0;
  for (const auto& poly : subpaths)
    for (const P& p : poly) {
      if (!any) {
        lo = hi = p.y;
        any = true;
      } else {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
      }
    }
  if (!any) return std::nullopt;
  return hi - lo;
}

}  // namespace score_reader::pdf
