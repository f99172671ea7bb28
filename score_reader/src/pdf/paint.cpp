/*
 * Recognises engraved shapes by measuring painted paths. paint_path cuts a path to its clip,
 * measures what is left and offers it to a series of tests, so one path may enter several lists.
 * Tests on paths measure in points with y up, while the recorded geometry goes through Norm. What
 * one path cannot settle (dashes, lone strokes, thin lines) is kept on the interpreter until
 * finish_page has the whole page. Some tests apply only to certain producers, whose drawing habits
 * they match.
 */
#include "score_reader/src/pdf/paint.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <map>
#include <string_view>

#include "score_reader/src/pdf/interpreter.hpp"
#include "score_reader/src/pdf/painted_out.hpp"

namespace score_reader::pdf {

namespace {

using primitives::Arc;
using primitives::Blob;
using primitives::Hook;

bool has(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

float dx_of(const Segment& s) { return std::fabs(s.a.x - s.b.x); }
float dy_of(const Segment& s) { return std::fabs(s.a.y - s.b.y); }

// Turns page points into fractions of scale, measured from origin with y running down. With origin
// (0, 792) and scale (612, 792), a point at height 720 lands at y = 72/792, about 0.09. The flip
// swaps the order of heights, so the larger page y is the top.
struct Norm {
  P origin, scale;
  float x(float v) const { return (v - origin.x) / scale.x; }
  float y(float v) const { return (origin.y - v) / scale.y; }
  primitives::Pt pt(P p) const { return {x(p.x), y(p.y)}; }
  // left, top, right, bottom from min x, max y, max x, min y
  Rect box(const Box& b) const { return Rect{x(b.x0), y(b.y1), x(b.x1), y(b.y0)}; }
  template <std::size_t N>
  std::array<primitives::Pt, N> all(const std::array<P, N>& ps) const {
    std::array<primitives::Pt, N> out;
    for (std::size_t i = 0; i < N; ++i) out[i] = pt(ps[i]);
    return out;
  }
};

Norm norm_of(const Interpreter& in) { return Norm{in.origin, in.scale}; }

// An arc with its band, when the path has at most two subpaths and a start.
void record_arc(Interpreter& in, const Path& path, bool filled, bool stroked) {
  // An arc and its band are pushed together or not at all, because the two lists are matched by
  // index.
  if (path.subpath_count > 2 || !path.start || !path.bbox) return;
  Norm n = norm_of(in);
  float start = n.y(path.start->y);
  float left = start, right = start;
  // A path that yields no tips keeps its start height for both ends.
  if (auto t = path.tips()) {
    left = n.y(t->first.y);
    right = n.y(t->second.y);
  }
  Rect b = n.box(*path.bbox);
  in.prims.arcs.push_back(Arc{b.left, b.top, b.right, b.bottom, left, right, start});
  std::vector<std::tuple<float, float, float>> band;
  // Heights are put in order again after conversion, as the flip in y turns lower and upper round.
  for (auto [x, y1, y2] : path.arc_band(filled, stroked)) {
    float a = n.y(y1), c = n.y(y2);
    band.emplace_back(n.x(x), std::min(a, c), std::max(a, c));
  }
  in.prims.arc_bands.push_back(std::move(band));
}

// Accepts a curve as an arc when it is clearly wider than high. A steep arc fails on its box, so
// for some producers the lens's ink height is measured instead: under cairo a box 10 by 7 fails
// both box ratios, but with an ink height of 3 it passes, as 10 > 1.3 * 3.
void curved_arc_test(Interpreter& in, const Path& path, bool filled, bool stroked, float w, float h) {
  const std::string& prod = in.prims.producer;
  bool lens_a = false;
  if (has(prod, "cairo") || has(prod, "Skia/PDF") || std::string_view(prod).starts_with("abcm2ps"))
    if (auto t = path.lens_ink_height_capped(0.6f)) lens_a = w >= 6 && w > 1.3f * *t;
  bool lens_b = std::string_view(prod).starts_with("iText") && path.subpath_count == 1 && w >= 1.5f && h < 4 &&
                path.lens_ink_height_capped(0.6f).has_value();
  bool dorico = false;
  if (filled && has(prod, "Dorico") && path.subpath_count == 1 && w >= 0.5f && h < 5)
    if (auto t = path.lens_ink_height_capped(0.8f)) dorico = *t < 3.5f;
  bool wide = w > 2 * h || (w > 1.6f * h && h < 4) || lens_a || lens_b;
  if (h < 25 && ((wide && (w > 2 || lens_b || dorico)) || (!wide && dorico))) record_arc(in, path, filled, stroked);
}

// Finds arcs whose curves were flattened into many short straight pieces. At least 16 segments are
// needed, none as long as a third of the width, which keeps out ordinary polygons. The caller must
// have checked that the path has a box.
void crescent_test(Interpreter& in, const Path& path, bool stroked, float w, float h) {
  if (!path.start || path.segments.empty()) return;
  std::size_t n = path.segments.size();
  bool long_seg = false;
  for (const Segment& s : path.segments)
    if (std::hypot(s.b.x - s.a.x, s.b.y - s.a.y) >= w / 3) long_seg = true;
  float ox = path.bbox->x0, oy = path.bbox->y0;
  double area = 0;
  // Shoelace sum, taken from the box's corner so that large page coordinates do not cost
  // precision. The chord from the last point back to the first closes the outline; it adds nothing
  // when the path is already closed.
  auto add = [&](P a, P b) { area += double(a.x - ox) * double(b.y - oy) - double(b.x - ox) * double(a.y - oy); };
  for (const Segment& s : path.segments) add(s.a, s.b);
  add(path.segments.back().b, path.segments.front().a);
  float a = float(std::fabs(area) / 2);
  bool ok =
      w <= 2 * h ? (w > 1.6f * h && n >= 16 && !long_seg && w > 2 && h < 4) : (n >= 16 && !long_seg && w > 2 && h < 25);
  // A crescent leaves most of its box empty, whereas a full ellipse covers about 0.79 of it and is
  // turned away here.
  if (ok && a < w * h / 2) record_arc(in, path, true, stroked);
}

void hatched_arc_test(Interpreter& in, const Path& path) {
  Norm n = norm_of(in);
  for (auto [lo, hi, start] : hatched_arcs(path.curves)) {
    float bw = hi.x - lo.x, bh = hi.y - lo.y;
    if (!(bw > 2 && bh < 25 && (bw > 2 * bh || (bh < 4 && bw > 1.6f * bh)))) continue;
    // No separate tips are known for a hatched arc, so its start height serves for left, right and
    // start alike, and its band stays empty.
    float y = n.y(start.y);
    Rect b = n.box(Box{lo.x, lo.y, hi.x, hi.y});
    in.prims.arcs.push_back(Arc{b.left, b.top, b.right, b.bottom, y, y, y});
    in.prims.arc_bands.emplace_back();
  }
}

// Reads a hook from the outline of a thin L. Such an outline has six sides, so five segments leave
// one out. One side that is neither level nor upright rejects the whole path, except under Dorico,
// where a long side may slant and very short sides are ignored.
void filled_hook_test(Interpreter& in, const Path& path, float w, float h) {
  std::size_t count = path.segments.size();
  if (count != 5 && count != 6) return;
  bool dorico = has(in.prims.producer, "Dorico");
  std::vector<float> ys, xs;
  for (const Segment& s : path.segments) {
    float dx = dx_of(s), dy = dy_of(s);
    bool axis = dx < 0.25f || dy < 0.25f;
    if (dorico && !axis) axis = (dx > 0.6f * w && dy <= 0.3f * dx) || std::hypot(dx, dy) < 1.0f;
    if (!axis) return;
    // Long level sides give the height of the hook and long upright sides the place of its short
    // arm; the two edges of a stroke average to its middle.
    if (dx > 0.6f * w && (dy < 0.25f || (dorico && dy <= 0.3f * dx))) ys.push_back((s.a.y + s.b.y) / 2);
    if (dx < 0.25f && dy > (dorico ? 0.5f : 0.6f) * h) xs.push_back((s.a.x + s.b.x) / 2);
  }
  if (!(w > 3 && h > 1)) return;
  bool hook = ((w > 2 * h || (dorico && w > 1.5f * h)) && !ys.empty() && !xs.empty()) ||
              (dorico && w > 0.8f * h && ys.size() >= 2 && !xs.empty());
  if (!hook) return;
  float y = 0, x = 0;
  for (float v : ys) y += v;
  for (float v : xs) x += v;
  y /= float(ys.size());
  x /= float(xs.size());
  const Box& b = *path.bbox;
  // The free end is the box edge farther from the long side: in a box from 100 to 108 with the
  // long side at 107.5, it is 100.
  float free_end = std::fabs(b.y0 - y) > std::fabs(b.y1 - y) ? b.y0 : b.y1;
  Norm n = norm_of(in);
  in.prims.hooks.push_back(Hook{n.y(y), n.x(b.x0), n.x(b.x1), n.x(x), n.y(free_end)});
}

void segment_pair_hooks(Interpreter& in, const Path& path) {
  bool muse = has(in.prims.producer, "MuseScore");
  // Segments are taken two by two, so there must be exactly two for each subpath. Only MuseScore
  // may bring several hooks in one path.
  if (!(path.subpath_count == 1 || muse) || path.segments.size() != 2 * std::size_t(path.subpath_count)) return;
  Norm n = norm_of(in);
  for (std::size_t i = 0; i + 1 < path.segments.size(); i += 2) {
    const Segment& a = path.segments[i];
    const Segment& b = path.segments[i + 1];
    float x0 = std::min({a.a.x, a.b.x, b.a.x, b.b.x}), x1 = std::max({a.a.x, a.b.x, b.a.x, b.b.x});
    float y0 = std::min({a.a.y, a.b.y, b.a.y, b.b.y}), y1 = std::max({a.a.y, a.b.y, b.a.y, b.b.y});
    float bw = x1 - x0, bh = y1 - y0;
    // MuseScore slants a tuplet's bracket with its notes: each half a hook whose long side rises
    // or falls toward the number.
    auto tol_of = [&](const Segment& s) { return muse ? std::max(0.35f * dx_of(s), 0.25f) : 0.25f; };
    // The height the hook's short side must fill: the box's, less what a slanted long side adds.
    auto side_of = [&](const Segment& long_side) { return muse ? bh - dy_of(long_side) : bh; };
    // Either segment may have been drawn first. If the first does not pass as the long side, the
    // second is tried, and the full test below decides.
    bool a_horizontal =
        dy_of(a) < tol_of(a) && dx_of(a) > 0.6f * bw && dx_of(b) < 0.25f && dy_of(b) > 0.6f * side_of(a);
    const Segment& hz = a_horizontal ? a : b;
    const Segment& vt = a_horizontal ? b : a;
    const float side = side_of(hz);
    if (!(dy_of(hz) < tol_of(hz) && dx_of(hz) > 0.6f * bw && dx_of(vt) < 0.25f && dy_of(vt) > 0.6f * side)) continue;
    // Over two close notes (a quarter and an eighth under a 3) each half of a tuplet's bracket is
    // hardly longer than its hook.
    if (!(bw > 3 && bw > 0.5f * bh && bh > 1)) continue;
    float y = (hz.a.y + hz.b.y) / 2;
    float free_end = std::fabs(vt.a.y - y) > std::fabs(vt.b.y - y) ? vt.a.y : vt.b.y;
    // A slanted hook stands at the height of its open end, where the number it brackets is; its
    // tip reaches as far from there as the short side reaches from the corner.
    if (dy_of(hz) >= 0.25f) {
      // For a long side from (0, 100) to (20, 104) and a short side from (20, 104) down to (20,
      // 98), the open end is at 100 and the corner at 104. The hook is recorded at height 100 with
      // its tip at 100 + (98 - 104) = 94.
      const float vx = (vt.a.x + vt.b.x) / 2;
      const bool a_open = std::fabs(hz.a.x - vx) > std::fabs(hz.b.x - vx);
      const float corner = a_open ? hz.b.y : hz.a.y;
      y = a_open ? hz.a.y : hz.b.y;
      free_end = y + ((std::fabs(vt.a.y - corner) > std::fabs(vt.b.y - corner) ? vt.a.y : vt.b.y) - corner);
    }
    in.prims.hooks.push_back(Hook{n.y(y), n.x(x0), n.x(x1), n.x((vt.a.x + vt.b.x) / 2), n.y(free_end)});
  }
}

// Splits a tuplet bracket drawn as one path of three strokes (end, long side, end) into two hooks,
// the same form that a bracket drawn in halves takes.
void abcm2ps_brackets(Interpreter& in, const Path& path) {
  if (!std::string_view(in.prims.producer).starts_with("abcm2ps") || path.segments.size() != 3) return;
  const Segment& s0 = path.segments[0];
  const Segment& s1 = path.segments[1];
  const Segment& s2 = path.segments[2];
  // abcm2ps slants a tuplet's bracket with its notes: the long side may rise or fall, never
  // steeper than one in two.
  if (!(dx_of(s1) > 6 && dy_of(s1) <= 0.5f * dx_of(s1))) return;
  if (!(dx_of(s0) < 0.25f && dy_of(s0) > 1.0f && dx_of(s2) < 0.25f && dy_of(s2) > 1.0f)) return;
  // Each end's corner is the long side's end beside it; the end points away from its corner.
  auto corner = [&](const Segment& v) {
    return std::fabs(s1.a.x - v.a.x) < std::fabs(s1.b.x - v.a.x) ? s1.a.y : s1.b.y;
  };
  auto reach = [&](const Segment& v) {
    const float c = corner(v);
    return (std::fabs(v.a.y - c) > std::fabs(v.b.y - c) ? v.a.y : v.b.y) - c;
  };
  float r0 = reach(s0), r2 = reach(s2);
  // Ends that point opposite ways make a step and not a bracket.
  if ((r0 > 0) != (r2 > 0)) return;
  // The path may run in either direction, so the ends are sorted by x before they are given to the
  // left and right halves.
  const Segment& lv = s0.a.x <= s2.a.x ? s0 : s2;
  const Segment& rv = s0.a.x <= s2.a.x ? s2 : s0;
  float left = std::min(s1.a.x, s1.b.x), right = std::max(s1.a.x, s1.b.x);
  float c = (left + right) / 2;
  // Both halves stand at the long side's height at its middle, where the number is set.
  float base = (s1.a.y + s1.b.y) / 2;
  Norm n = norm_of(in);
  // The halves stop one point short of the middle on either side: a long side from 100 to 130
  // gives hooks over 100 to 114 and 116 to 130.
  in.prims.hooks.push_back(Hook{n.y(base), n.x(left), n.x(c - 1), n.x(lv.a.x), n.y(base + reach(lv))});
  in.prims.hooks.push_back(Hook{n.y(base), n.x(c + 1), n.x(right), n.x(rv.a.x), n.y(base + reach(rv))});
}

void two_segment_wedge(Interpreter& in, const Path& path) {
  if (path.has_curves || path.subpath_count != 1 || path.segments.size() != 2) return;
  const Segment& f = path.segments[0];
  const Segment& s = path.segments[1];
  // The strokes must join end to start, so that their shared point is the tip. Both must also
  // slope, which tells a hairpin from the right angle of a hook.
  if (!(std::fabs(f.b.x - s.a.x) < 0.25f && std::fabs(f.b.y - s.a.y) < 0.25f)) return;
  for (const Segment* g : {&f, &s})
    if (!(dx_of(*g) > 0.25f && dy_of(*g) > 0.25f)) return;
  Norm n = norm_of(in);
  in.prims.filled_wedges.push_back({n.pt(f.a), n.pt(f.b), n.pt(s.b)});
}

// The filled shape a painted fill keeps for matching against the known symbols: one that is not
// a single rectangle or four-cornered piece and not too large for a symbol.
std::optional<Blob> filled_blob(const Interpreter& in, const Path& path) {
  if (!path.bbox) return std::nullopt;
  const bool curved = path.has_curves;
  const float w = path.bbox->x1 - path.bbox->x0, h = path.bbox->y1 - path.bbox->y0;
  const bool one_piece = !curved && path.subpath_count == 1 && (path.quads.size() == 1 || path.rects.size() == 1);
  // The limit is 60 points up to a scale width of 612 and grows in proportion beyond it, so a
  // width of 1224 allows 120.
  const float limit = std::max(in.scale.x / 612.0f, 1.0f) * 60.0f;
  if (one_piece || !(w < limit && h > 0.5f && w > 0.5f && h < limit)) return std::nullopt;
  Rect b = norm_of(in).box(*path.bbox);
  return Blob{b.left, b.top, b.right, b.bottom, path.shape(*path.bbox), int32_t(path.subpath_count), curved};
}

void append_quads(Interpreter& in, const std::vector<Quad4>& quads) {
  Norm n = norm_of(in);
  for (const Quad4& q : quads) in.prims.beams.push_back(n.all(q));
}

}  // namespace

std::optional<Quad4> wedge_pair(const Segment& sa, const Segment& sb) {
  // Both strokes are turned left to right, so the direction they were drawn in does not matter
  // below.
  auto order = [](const Segment& s) { return s.a.x <= s.b.x ? s : Segment{s.b, s.a}; };
  Segment a = order(sa), b = order(sb);
  if (!(a.b.x - a.a.x > 6 && b.b.x - b.a.x > 6)) return std::nullopt;
  if (!(std::fabs(a.a.y - a.b.y) > 0.05f && std::fabs(b.a.y - b.b.y) > 0.05f)) return std::nullopt;
  if (!(std::fabs(a.a.x - b.a.x) <= 0.25f && std::fabs(a.b.x - b.b.x) <= 0.25f)) return std::nullopt;
  float gl = std::fabs(a.a.y - b.a.y), gr = std::fabs(a.b.y - b.b.y);
  float gmin = std::min(gl, gr), gmax = std::max(gl, gr);
  // Strokes that change sides would cross. The check is skipped where they meet at one end,
  // because the sign of a gap near zero means nothing.
  if (gmin >= 0.05f) {
    bool left_above = a.a.y - b.a.y > 0, right_above = a.b.y - b.b.y > 0;
    if (left_above != right_above) return std::nullopt;
  }
  // The opening must be 1 to 30 points and at least one and a half times the narrow end. Gaps of
  // 0.5 and 8 pass; gaps of 5 and 7 are too nearly parallel, since 7 < 7.5.
  if (!(gmax >= 1 && gmax <= 30 && gmax >= 1.5f * gmin)) return std::nullopt;
  if (a.a.y <= b.a.y) return Quad4{a.a, b.a, a.b, b.b};
  return Quad4{b.a, a.a, b.b, a.b};
}

std::optional<std::array<P, 3>> filled_wedge(const std::vector<Segment>& segments) {
  if (segments.empty()) return std::nullopt;
  // The points are the first start followed by the end of each segment, so the segments must form
  // one unbroken chain.
  std::vector<P> p{segments.front().a};
  for (const Segment& s : segments) p.push_back(s.b);
  // A closed outline ends on its starting point again; that eighth point is dropped once it is
  // seen to match the first.
  if (p.size() == 8) {
    if (!(std::fabs(p[7].x - p[0].x) < 0.25f && std::fabs(p[7].y - p[0].y) < 0.25f)) return std::nullopt;
    p.pop_back();
  }
  if (p.size() != 7) return std::nullopt;
  auto nx = [&](int i, int j) { return std::fabs(p[i].x - p[j].x) < 0.25f; };
  auto ny = [&](int i, int j) { return std::fabs(p[i].y - p[j].y) < 2.0f; };
  // The outline must start at the tip: points 0 and 6 are the blunt tip, 1 and 2 one open end, 4
  // and 5 the other, and 3 the inner corner. Pairs may differ by less than 0.25 in x and 2 in y.
  if (!(nx(0, 6) && nx(1, 2) && nx(4, 5) && nx(1, 4) && ny(0, 6) && ny(1, 2) && ny(4, 5))) return std::nullopt;
  P tip{(p[0].x + p[6].x) / 2, (p[0].y + p[6].y) / 2};
  float xo = (p[1].x + p[2].x) / 2;
  P a{xo, (p[1].y + p[2].y) / 2};
  P b{(p[4].x + p[5].x) / 2, (p[4].y + p[5].y) / 2};
  // The product is positive only if the inner corner lies strictly between tip and opening. With
  // the tip at 100 and the opening at 140, a corner at 104 gives 4 * 36 and passes, while 99 gives
  // -1 * 41 and fails.
  if (!((p[3].x - tip.x) * (xo - p[3].x) > 0)) return std::nullopt;
  if (!(std::fabs(xo - tip.x) > 6)) return std::nullopt;
  float gap = std::fabs(b.y - a.y);
  if (!(gap > 1 && gap < 30)) return std::nullopt;
  return std::array<P, 3>{a, tip, b};
}

void axis_lines(Interpreter& in, const std::vector<Segment>& segments) {
  Norm n = norm_of(in);
  for (const Segment& s : segments) {
    // Slanted segments and specks short in both directions give no line.
    float dx = dx_of(s), dy = dy_of(s);
    if (dx > 0.25f && dy < 0.25f)
      in.prims.hlines.push_back({n.y((s.a.y + s.b.y) / 2), n.x(std::min(s.a.x, s.b.x)), n.x(std::max(s.a.x, s.b.x))});
    else if (dx < 0.25f && dy > 0.25f)
      in.prims.vlines.push_back({n.x((s.a.x + s.b.x) / 2), n.y(std::max(s.a.y, s.b.y)), n.y(std::min(s.a.y, s.b.y))});
  }
}

// Takes width and height only after the cut to the clip, so the tests judge the part that is seen.
// Hidden content and paths cut away entirely leave no trace.
void paint_path(Interpreter& in, Path&& path, bool stroked, bool filled, const std::optional<Box>& clip) {
  if (in.hidden) return;
  auto& pr = in.prims;
  Norm n = norm_of(in);
  path.close_rect_check();
  path.drop_lone_point();
  if (clip) {
    if (clip_is_empty(clip)) return;
    if (!path.cut_to(*clip)) return;
  }
  const bool curved = path.has_curves;
  const bool single = path.subpath_count == 1;
  float w = path.bbox ? path.bbox->x1 - path.bbox->x0 : 0;
  float h = path.bbox ? path.bbox->y1 - path.bbox->y0 : 0;

  if (curved) {
    for (const auto& poly : path.subpaths) {
      if (poly.size() <= 7) continue;
      Box b{poly[0].x, poly[0].y, poly[0].x, poly[0].y};
      for (const P& p : poly)
        b = Box{std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
      float bw = b.x1 - b.x0, bh = b.y1 - b.y0;
      // The height is known to be at least 4 before it divides.
      if (bw >= 4 && bw <= 20 && bh >= 4 && bh <= 20 && std::fabs(bw / bh - 1) < 0.3f)
        pr.round_shapes.push_back(n.box(b));
    }
    if (path.bbox) {
      if (h > 15 && w < 0.5f * h)
        pr.tall_curves.push_back(n.box(*path.bbox));
      else if (w >= 5 && w <= 40 && h >= 5 && h <= 40)
        pr.enclosures.push_back(n.box(*path.bbox));
      curved_arc_test(in, path, filled, stroked, w, h);
      // Small flat curved fills may be the dashes of a dashed arc; their boxes wait until
      // finish_page can join them.
      if (filled && single && w >= 0.8f && w <= 4 && h < 2.5f && w > 1.2f * h) in.dashes.push_back(*path.bbox);
    }
  }
  if (filled && single && !curved && path.bbox) crescent_test(in, path, stroked, w, h);

  // Small paths of several straight parts are kept from the line, enclosure and beam lists under
  // this producer, but can still be filed as a filled shape below.
  bool small_abc = !curved && path.subpath_count >= 2 && path.bbox && std::string_view(pr.producer).starts_with("abcm2ps") && h < 20 && w < 8;

  if (!small_abc) {
    for (const Box& r : path.rects) {
      float rw = r.x1 - r.x0, rh = r.y1 - r.y0;
      Rect b = n.box(r);
      // A filled rectangle is a line if it is thin for its length: 100 by 0.8 is level and 2 by 20
      // upright. The recorded sizes pair a length in page fractions with a thickness in points.
      if (filled && rh < 1.5f && rw > 4 * rh) {
        pr.hlines.push_back({n.y((r.y0 + r.y1) / 2), b.left, b.right});
        pr.hline_sizes.emplace_back(std::fabs(b.right - b.left), rh);
      } else if (filled && rw < 6 && rh > 3 * rw) {
        float x = n.x((r.x0 + r.x1) / 2);
        pr.vline_sizes.emplace_back(std::fabs(b.bottom - b.top), rw);
        if (rw >= 1) pr.vline_widths.emplace_back(primitives::VLine{x, b.top, b.bottom}, rw);
        pr.vlines.push_back({x, b.top, b.bottom});
      } else if (rw >= 5 && rw <= 40 && rh >= 5 && rh <= 40) {
        pr.enclosures.push_back(b);
      }
    }
  }

  if (filled)
    if (auto blob = filled_blob(in, path)) {
      // The plain copy has to be made before the shape is moved into blobs. Pieces of a drawn sign
      // are left out of the plain shapes.
      if (in.plain_blobs && !in.painting_sign) in.plain_blobs->push_back(*blob);
      pr.blobs.push_back(std::move(*blob));
    }

  if (filled && !curved && !small_abc) {
    // A lone outline that is neither rectangle nor quad can only be a hook here; otherwise its
    // quads are kept as beams.
    if (single && path.rects.empty() && path.quads.empty()) {
      if (path.bbox) filled_hook_test(in, path, w, h);
    } else {
      append_quads(in, path.quads);
    }
  }

  if (stroked && !curved) {
    segment_pair_hooks(in, path);
    abcm2ps_brackets(in, path);
    if (single && path.segments.size() == 1) {
      const Segment& s = path.segments[0];
      // A stroke is compared only with the lone stroke before it, and is added afterwards so that
      // it never meets itself. The two lines of a hairpin must therefore follow one another among
      // the lone strokes.
      if (!in.strokes.empty())
        if (auto q = wedge_pair(in.strokes.back(), s)) pr.wedges.push_back(n.all(*q));
      in.strokes.push_back(s);
    }
  }
  if (filled && !curved && single)
    if (auto t = filled_wedge(path.segments)) pr.filled_wedges.push_back(n.all(*t));

  if (!stroked) return;
  if (!filled) {
    two_segment_wedge(in, path);
    if (path.hairline && path.curves.size() >= 4) hatched_arc_test(in, path);
    if (path.hairline && path.segments.size() >= 6) append_quads(in, hatched_stacks(path.segments, true, 6, 0.3f));
  }
  // Thin lines record their sizes now, but the lines themselves wait in rule_segments for
  // finish_page to merge and file. For this reason hline_sizes and vline_sizes do not match hlines
  // and vlines by index.
  if (path.thin) {
    for (const Segment& s : path.segments) {
      float dx = dx_of(s), dy = dy_of(s);
      if (dx > 0.25f && dy < 0.25f)
        pr.hline_sizes.emplace_back(dx / in.scale.x, path.line_width);
      else if (dx < 0.25f && dy > 0.25f)
        pr.vline_sizes.emplace_back(dy / in.scale.y, path.line_width);
    }
    in.rule_segments.insert(in.rule_segments.end(), path.segments.begin(), path.segments.end());
    // Short paths are kept so that hatching spread over many paths can be stacked at the end. A
    // hairline path of six or more segments was stacked above, and its beams would come out twice.
    if (!filled && path.segments.size() <= 5)
      in.stack_segments.insert(in.stack_segments.end(), path.segments.begin(), path.segments.end());
    return;
  }
  // The counts before the call mark where the new lines begin, so only those added by this path
  // get its line width.
  std::size_t h0 = pr.hlines.size(), v0 = pr.vlines.size();
  axis_lines(in, path.segments);
  for (std::size_t i = h0; i < pr.hlines.size(); ++i)
    pr.hline_sizes.emplace_back(pr.hlines[i].x1 - pr.hlines[i].x0, path.line_width);
  for (std::size_t i = v0; i < pr.vlines.size(); ++i) {
    const auto& v = pr.vlines[i];
    pr.vline_sizes.emplace_back(std::fabs(v.y1 - v.y0), path.line_width);
    if (path.line_width >= 1) pr.vline_widths.emplace_back(v, path.line_width);
  }
}

void plain_fill(Interpreter& in, Path path, bool white, const std::optional<Box>& clip) {
  if (!in.plain_blobs || in.hidden) return;
  path.close_rect_check();
  // Only a fill made up wholly of quads erases; any other white fill goes on to be kept as a
  // shape.
  if (white && !path.has_curves && !path.quads.empty() && path.quads.size() == path.subpath_count) {
    // A white fill of four-cornered shapes erases the shapes beneath it, as the page's own white
    // fills do.
    if (clip && (clip_is_empty(clip) || !path.cut_to(*clip))) return;
    std::vector<primitives::Quad> quads;
    for (const auto& q : path.quads) {
      primitives::Quad n;
      for (int i = 0; i < 4; ++i) {
        P p = in.to_norm(q[i]);
        n[i] = {p.x, p.y};
      }
      quads.push_back(n);
    }
    // The plain shapes are moved into a temporary page so that the usual painting-out can work on
    // them, and moved back afterwards. The page's own shapes and arcs are not touched.
    primitives::PagePrimitives shapes;
    shapes.page_size = in.prims.page_size;
    shapes.blobs = std::move(*in.plain_blobs);
    std::vector<std::vector<bool>> no_arcs;
    painted_out::paint_out(shapes, quads, no_arcs);
    *in.plain_blobs = std::move(shapes.blobs);
    return;
  }
  path.drop_lone_point();
  if (clip && (clip_is_empty(clip) || !path.cut_to(*clip))) return;
  if (auto blob = filled_blob(in, path)) in.plain_blobs->push_back(std::move(*blob));
}

void end_sign(Interpreter& in, const std::optional<Box>& clip) {
  if (!in.pending_sign) return;
  // The sign is taken out and cleared before its pieces are painted, so it cannot be painted a
  // second time.
  Path sign = std::move(in.pending_sign->first);
  in.pending_sign.reset();
  // Its pieces are strokes and fills painted on their own under no producer's rules.
  in.painting_sign = true;
  std::size_t k = std::min<std::size_t>(sign.quads.size(), 2);
  for (std::size_t i = 0; i < k; ++i) {
    Path one;
    close_onto(one, sign.quads[i]);
    paint_path(in, std::move(one), false, true, clip);
  }
  // Left set, the flag would keep later filled shapes out of the plain shapes.
  in.painting_sign = false;
}

void Interpreter::dot(const Matrix& m, const std::optional<Box>& clip) {
  if (hidden) return;
  if (observer) observer->dot(m, clip);
  // The image fills the unit square, so its four corners are carried through the matrix: with a =
  // d = 2, b = c = 0, e = 100 and f = 700, the dot covers 100 to 102 by 700 to 702.
  auto at = [&](float x, float y) { return P{m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f}; };
  Path p;
  close_onto(p, Quad4{at(0, 0), at(1, 0), at(1, 1), at(0, 1)});
  paint_path(*this, std::move(p), false, true, clip);
}

std::vector<primitives::Quad> hatched_strokes(const std::vector<Segment>& strokes, P origin, P scale) {
  Norm n{origin, scale};
  std::vector<std::pair<std::pair<int32_t, int32_t>, std::vector<Segment>>> groups;
  std::map<std::pair<int32_t, int32_t>, std::size_t> where;
  for (Segment s : strokes) {
    if (s.b.x < s.a.x) std::swap(s.a, s.b);
    // Strokes share a group when both ends round to the same twentieth of a point: 100.02 becomes
    // 2000 and 100.04 becomes 2001. The map only finds a group's index, while the vector keeps the
    // groups in order of first appearance.
    std::pair<int32_t, int32_t> key{int32_t(std::round(s.a.x * 20)), int32_t(std::round(s.b.x * 20))};
    auto [it, fresh] = where.emplace(key, groups.size());
    if (fresh) groups.push_back({key, {}});
    groups[it->second].second.push_back(s);
  }
  std::vector<primitives::Quad> quads;
  for (const auto& [key, segs] : groups)
    for (const Quad4& q : hatched_stacks(segs, false, 4, 0.45f)) quads.push_back(n.all(q));
  // Sorting by left edge lets the merge below meet a beam before the pieces that carry it on to
  // the right.
  std::stable_sort(quads.begin(), quads.end(), [](const primitives::Quad& a, const primitives::Quad& b) {
    return std::strong_order(a[0].first, b[0].first) < 0;
  });
  std::vector<primitives::Quad> kept;
  auto slope = [](const primitives::Quad& q) -> std::optional<float> {
    float dx = q[1].first - q[0].first;
    // A quad with no width to the right has no slope, so it is kept as it is and nothing joins it.
    if (!(dx > 0)) return std::nullopt;
    return (q[1].second - q[0].second) / dx;
  };
  for (const auto& q : quads) {
    bool merged = false;
    for (auto& m : kept) {
      auto sq = slope(q), sm = slope(m);
      if (!sq || !sm || std::fabs(*sq - *sm) > 0.02f) continue;
      float qx = q[0].first;
      if (qx < m[0].first - 0.0006f || qx > m[1].first + 0.0006f) continue;
      // The piece must start on the kept beam's edge line. A beam from (0.10, 0.50) to (0.20,
      // 0.52) has slope 0.2, so a piece starting at x = 0.20 must be within 0.0006 of y = 0.52.
      float y_at = m[0].second + *sm * (qx - m[0].first);
      if (!(std::fabs(y_at - q[0].second) <= 0.0006f)) continue;
      // Corners 1 and 2 are the right end and move out together. A piece that reaches no farther
      // is absorbed without changing the beam.
      if (q[1].first > m[1].first) {
        m[1] = q[1];
        m[2] = q[2];
      }
      merged = true;
      break;
    }
    if (!merged) kept.push_back(q);
  }
  return kept;
}

}  // namespace score_reader::pdf
