/*
 * Adjusts paths before they are painted, according to the producer string of the document. The
 * fill rules run on either side of the rectangle check, and the stroke rule compares with what the
 * fills left behind. The state that links the calls lives in the Interpreter: the segments of the
 * last fill, and a pending sign whose flag tells whether its first bar has been seen. A false
 * result means that the caller has nothing left to paint for this path.
 */
#include "score_reader/src/pdf/producer_rules.hpp"

#include <cmath>
#include <string_view>

#include "score_reader/src/pdf/hatched.hpp"
#include "score_reader/src/pdf/interpreter.hpp"
#include "score_reader/src/pdf/paint.hpp"

namespace score_reader::pdf {

namespace {

bool is_score(const Interpreter& in) { return std::string_view(in.prims.producer).starts_with("SCORE"); }
bool is_abcm2ps(const Interpreter& in) { return std::string_view(in.prims.producer).starts_with("abcm2ps"); }
// Looked for anywhere in the string, while the other producers must match at its beginning.
bool is_dvipdfm(const Interpreter& in) { return in.prims.producer.find("dvipdfm") != std::string::npos; }
bool is_itext(const Interpreter& in) { return std::string_view(in.prims.producer).starts_with("iText"); }

// The four corners of a stroked segment of half width hw.
Quad4 segment_quad(const Segment& s, float hw) {
  // The width is applied in y only, which suits nearly level bars: (0,5) to (8,6) with hw 1 gives
  // (0,6) (8,7) (8,5) (0,4).
  return Quad4{P{s.a.x, s.a.y + hw}, P{s.b.x, s.b.y + hw}, P{s.b.x, s.b.y - hw}, P{s.a.x, s.a.y - hw}};
}

// Takes the pending sign out and paints it whole as one filled shape.
void paint_sign(Interpreter& in, const std::optional<Box>& clip) {
  Path sign = std::move(in.pending_sign->first);
  // Emptied before painting, so that code reached from paint cannot meet the moved-out sign.
  in.pending_sign.reset();
  in.painting_sign = true;
  in.paint(std::move(sign), false, true, clip);
  in.painting_sign = false;
}

void paint_as_rectangle(Interpreter& in, std::array<P, 4> corners, const std::optional<Box>& clip) {
  Path rect;
  rect.move_to(corners[0]);
  for (int i = 1; i < 4; ++i) rect.line_to(corners[i]);
  rect.close_subpath();
  rect.close_rect_check();
  in.paint(std::move(rect), false, true, clip);
}

}  // namespace

bool fill_rules_before(Interpreter& in, Path& path, bool fill_white) {
  // abcm2ps paints white behind text and symbols it draws over; that erases nothing of the music.
  if (fill_white && is_abcm2ps(in)) return false;
  // Has to happen while the corners are still there, since the rectangle check consumes them.
  if (is_score(in)) path.drop_collinear();
  return true;
}

bool fill_rules_after(Interpreter& in, Path& path, const std::optional<Box>& clip) {
  // Kept for stroke_rules, which drops a stroke that repeats these segments.
  if (is_score(in)) in.fill_segments = path.segments;
  // A single straight-edged quad that fits as a bar is added to the pending sign. The first bar
  // only sets the flag; the second completes the sign and paints it.
  if (path.quads.size() == 1 && in.pending_sign && path.subpath_count == 1 && !path.has_curves &&
      in.pending_sign->first.bbox && sign_bar(path.quads[0], *in.pending_sign->first.bbox)) {
    if (in.plain_blobs) plain_fill(in, path, false, clip);
    close_onto(in.pending_sign->first, path.quads[0]);
    if (!in.pending_sign->second)
      in.pending_sign->second = true;
    else
      paint_sign(in, clip);
    return false;
  }
  // Any other fill ends the wait for bars.
  end_sign(in, clip);
  return true;
}

bool stroke_rules(Interpreter& in, Path& path, const std::optional<Box>& clip) {
  const float lw = path.line_width, hw = lw / 2;
  if (is_score(in)) {
    // SCORE strokes the outline of some shapes it has just filled.
    if (same_segments(path.segments, in.fill_segments)) return false;
    if (path.bbox) {
      bool slanted = false;
      for (const Segment& s : path.segments)
        if (std::fabs(s.a.x - s.b.x) > 0.25f && std::fabs(s.a.y - s.b.y) > 0.25f) {
          slanted = true;
          break;
        }
      const Box& b = *path.bbox;
      // Small slanted strokes are recorded in addition to normal painting, since the path is not
      // consumed here.
      if (slanted && b.x1 - b.x0 < 20 && b.y1 - b.y0 < 20) {
        std::vector<std::vector<P>> parts;
        for (const auto& sub : path.subpaths) {
          if (sub.size() < 2) continue;
          std::vector<P> moved;
          // Shifts to the page origin and turns y downwards, but stays in points: no division by
          // the scale.
          for (P p : sub) moved.push_back(P{p.x - in.origin.x, in.origin.y - p.y});
          parts.push_back(std::move(moved));
        }
        in.score_strokes.emplace_back(std::move(parts), hw);
      }
    }
  }
  // A thick level or upright rule becomes a filled rectangle: (10,50) to (30,50) at width 2 covers
  // y 49 to 51. Slanted lines and mere points fall through.
  if (is_dvipdfm(in) && path.segments.size() == 1 && lw >= 1.0f) {
    const Segment& s = path.segments[0];
    const float dx = std::fabs(s.a.x - s.b.x), dy = std::fabs(s.a.y - s.b.y);
    if (dx > 0.01f && dy < 0.01f) {
      paint_as_rectangle(in, {P{s.a.x, s.a.y - hw}, P{s.b.x, s.a.y - hw}, P{s.b.x, s.a.y + hw}, P{s.a.x, s.a.y + hw}},
                         clip);
      return false;
    }
    if (dx < 0.01f && dy > 0.01f) {
      paint_as_rectangle(in, {P{s.a.x - hw, s.a.y}, P{s.a.x + hw, s.a.y}, P{s.a.x + hw, s.b.y}, P{s.a.x - hw, s.b.y}},
                         clip);
      return false;
    }
  }
  if (is_abcm2ps(in)) {
    // Both bars of a drawn accidental in one stroke complete it.
    if (in.pending_sign && !in.pending_sign->second && path.segments.size() == 2 && lw >= 1.0f &&
        in.pending_sign->first.bbox) {
      const Box box = *in.pending_sign->first.bbox;
      Quad4 q0 = segment_quad(path.segments[0], hw), q1 = segment_quad(path.segments[1], hw);
      if (sign_bar(q0, box) && sign_bar(q1, box)) {
        close_onto(in.pending_sign->first, q0);
        close_onto(in.pending_sign->first, q1);
        paint_sign(in, clip);
        return false;
      }
    }
    // Only one sign can be pending, so the old one is ended before this stroke may start another.
    end_sign(in, clip);
    // Two short parallel verticals may be the strokes of a drawn accidental: held back until its
    // bars are known.
    if (path.segments.size() == 2 && lw >= 0.2f && lw <= 1.5f) {
      const Segment& a = path.segments[0];
      const Segment& b = path.segments[1];
      auto vertical = [](const Segment& s) { return std::fabs(s.a.x - s.b.x) < 0.05f; };
      auto lo = [](const Segment& s) { return std::min(s.a.y, s.b.y); };
      auto hi = [](const Segment& s) { return std::max(s.a.y, s.b.y); };
      const float len = hi(a) - lo(a), len_b = hi(b) - lo(b);
      const float apart = std::fabs(a.a.x - b.a.x);
      // Uprights at x 50 from y 100 to 110 and at x 53 from 103 to 113 qualify: both are 10 long,
      // they stand 3 apart, and the offset of 3 is within 0.6 of the length.
      if (vertical(a) && vertical(b) && len >= 6 && len <= 16 && std::fabs(len_b - len) <= 0.3f && apart >= 0.8f &&
          apart <= 4.0f && std::fabs(lo(a) - lo(b)) <= 0.6f * len) {
        Path sign;
        for (const Segment* s : {&a, &b}) {
          const float x = s->a.x;
          close_onto(sign, Quad4{P{x - hw, lo(*s)}, P{x + hw, lo(*s)}, P{x + hw, hi(*s)}, P{x - hw, hi(*s)}});
        }
        in.pending_sign.emplace(std::move(sign), false);
        return false;
      }
    }
  }
  if (is_itext(in) && path.bbox && path.has_curves && path.subpath_count == 1) {
    const Box& b = *path.bbox;
    // Measures the outer size with the stroke included: a box of 6 by 4 with line width 1 counts
    // as 7 by 5 and passes.
    const float w = b.x1 - b.x0 + lw, h = b.y1 - b.y0 + lw;
    if (w >= 4 && w <= 14 && h >= 3 && h <= 11 && w > h) {
      Box grown{b.x0 - hw, b.y0 - hw, b.x1 + hw, b.y1 + hw};
      primitives::Blob blob;
      blob.left = (grown.x0 - in.origin.x) / in.scale.x;
      // y is flipped here, so the upper edge of the grown box becomes the top.
      blob.top = (in.origin.y - grown.y1) / in.scale.y;
      blob.right = (grown.x1 - in.origin.x) / in.scale.x;
      blob.bottom = (in.origin.y - grown.y0) / in.scale.y;
      // Sampled in the path's own coordinates, hence with the grown box and not the normalised
      // edges.
      blob.ink = path.shape(grown);
      blob.subpaths = 2;
      blob.curved = true;
      in.prims.blobs.push_back(blob);
    }
  }
  return true;
}

}  // namespace score_reader::pdf
