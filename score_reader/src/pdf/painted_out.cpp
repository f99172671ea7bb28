/*
 * Applies one white fill to the ink gathered so far on a page. Elements whose test points all lie
 * under one white quad are erased together with the lists kept parallel to them, vertical lines
 * are cut down to the pieces that still show, and arcs gather cover over several calls until no
 * sample is left. Quads arrive normalised and are scaled by the page size first, because the slack
 * of the tests is in points. The Interpreter method at the end supplies the quads: it finishes the
 * path's corners, clips, normalises, and then acts on whether a beam was removed.
 */
#include "score_reader/src/pdf/painted_out.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "score_reader/src/pdf/interpreter.hpp"
#include "score_reader/src/pdf/paint.hpp"

namespace score_reader::pdf::painted_out {

using primitives::Pt;
using primitives::Quad;

// Dividing the cross product by the edge length gives the point's signed distance from each edge,
// and a point inside has the same sign at all of them. The quad must be convex, but its corners
// may run either way round.
bool inside(const Quad& q, Pt p) {
  float sigma = 0;
  for (int k = 0; k < 4; ++k) {
    Pt a = q[k], b = q[(k + 1) % 4];
    float dx = b.first - a.first, dy = b.second - a.second;
    float len = std::sqrt(dx * dx + dy * dy);
    // A repeated corner gives an edge without direction, which would divide by zero.
    if (len < 0.000001f) continue;
    float s = (dx * (p.second - a.second) - dy * (p.first - a.first)) / len;
    // The first edge more than 0.3 away decides which sign means inside. For the square (0,0)
    // (10,0) (10,10) (0,10), point (5,-1) gets -1 at the first edge and 5 at the second; the signs
    // disagree, so it is outside.
    if (sigma == 0 && std::fabs(s) > 0.3f) sigma = s > 0 ? 1.0f : -1.0f;
    if (sigma != 0 && s * sigma < -0.3f) return false;
  }
  return true;
}

// Finds where the line's x crosses the quad's edges and treats all between the lowest and highest
// crossing as hidden. With a height of 100, a line from 0.1 to 0.9 under a quad spanning 40 to 60
// points leaves 0.1 to 0.4 and 0.6 to 0.9.
std::vector<primitives::VLine> uncovered(const primitives::VLine& line, const Quad& quad, float width, float height) {
  float x = line.x * width;
  std::vector<float> ys;
  for (int i = 0; i < 4; ++i) {
    float x0 = quad[i].first * width, y0 = quad[i].second * height;
    float x1 = quad[(i + 1) % 4].first * width, y1 = quad[(i + 1) % 4].second * height;
    if (x < std::min(x0, x1) - 0.3f || x > std::max(x0, x1) + 0.3f) continue;
    // A nearly vertical edge has no single crossing, so both of its ends count.
    if (std::fabs(x1 - x0) < 0.0001f) {
      ys.push_back(y0);
      ys.push_back(y1);
    } else {
      // x may lie up to 0.3 beyond the edge; clamping takes the edge's end instead of extending a
      // steep edge far past it.
      float t = std::clamp((x - x0) / (x1 - x0), 0.0f, 1.0f);
      ys.push_back(y0 + t * (y1 - y0));
    }
  }
  float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
  for (float y : ys) {
    lo = std::min(lo, y);
    hi = std::max(hi, y);
  }
  float ly0 = std::min(line.y0, line.y1) * height, ly1 = std::max(line.y0, line.y1) * height;
  // Without two crossings and an overlap in y the line is returned untouched, as one piece.
  if (!(ys.size() >= 2 && lo <= ly1 + 0.3f && hi >= ly0 - 0.3f)) return {line};
  std::vector<primitives::VLine> out;
  // Remainders shorter than one point are dropped, so an empty result means that the line is gone.
  if (lo - ly0 >= 1.0f) out.push_back({line.x, ly0 / height, lo / height});
  if (ly1 - hi >= 1.0f) out.push_back({line.x, hi / height, ly1 / height});
  return out;
}

namespace {

// One quad must hold all the points by itself; an element lying half under each of two quads
// stays. The quads are held by reference and must outlive the tester.
struct Tester {
  const std::vector<Quad>& white;  // in points
  template <std::size_t N>
  bool covered(const std::array<Pt, N>& pts) const {
    for (const Quad& q : white) {
      bool all = true;
      for (const Pt& p : pts)
        if (!inside(q, p)) {
          all = false;
          break;
        }
      if (all) return true;
    }
    return false;
  }
};

// Flags each element with `test`, then compacts the main list and every list kept in step.
template <class T, class F, class... Rest>
bool erase_covered(std::vector<T>& list, F test, Rest&... in_step) {
  // All flags are set before any list is compacted, because the tests read the lists by their
  // original indices.
  std::vector<bool> flags(list.size(), false);
  bool any = false;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (test(i)) flags[i] = any = true;
  if (!any) return false;
  keep(list, flags);
  (keep(in_step, flags), ...);
  return true;
}

}  // namespace

bool paint_out(primitives::PagePrimitives& pr, const std::vector<Quad>& white_n,
               std::vector<std::vector<bool>>& arc_cover) {
  pr.painted_out.insert(pr.painted_out.end(), white_n.begin(), white_n.end());
  // At least 1, so that dividing by the height in uncovered stays finite.
  const float W = std::max(pr.page_size.first, 1.0f), H = std::max(pr.page_size.second, 1.0f);
  auto pts = [&](float x, float y) { return Pt{x * W, y * H}; };
  std::vector<Quad> white;
  for (const Quad& q : white_n) {
    Quad s;
    for (int i = 0; i < 4; ++i) s[i] = pts(q[i].first, q[i].second);
    white.push_back(s);
  }
  Tester t{white};
  auto box4 = [&](float l, float top, float r, float b) {
    return std::array<Pt, 4>{pts(l, top), pts(r, top), pts(r, b), pts(l, b)};
  };

  erase_covered(
      pr.glyphs,
      [&](std::size_t i) {
        const auto& g = pr.glyphs[i];
        // A glyph with a blob is tested by the blob's four corners; otherwise only two points at
        // its y, one width apart, stand for it.
        if (i < pr.glyph_blobs.size() && pr.glyph_blobs[i]) {
          const auto& b = *pr.glyph_blobs[i];
          return t.covered(box4(b.left, b.top, b.right, b.bottom));
        }
        return t.covered(std::array<Pt, 2>{pts(g.x, g.y), pts(g.x + g.width, g.y)});
      },
      pr.glyph_blobs, pr.glyph_prints);
  erase_covered(
      pr.texts,
      [&](std::size_t i) {
        const auto& r = pr.texts[i];
        return t.covered(box4(r.left, r.top, r.right, r.bottom));
      },
      pr.text_italic, pr.text_unmapped, pr.word_spans);
  erase_covered(pr.string_boxes, [&](std::size_t i) {
    const Rect& r = pr.string_boxes[i].second;
    return t.covered(box4(r.left, r.top, r.right, r.bottom));
  });
  erase_covered(pr.hlines, [&](std::size_t i) {
    const auto& l = pr.hlines[i];
    return t.covered(std::array<Pt, 2>{pts(l.x0, l.y), pts(l.x1, l.y)});
  });
  if (!white_n.empty()) {
    auto cut = [&](const primitives::VLine& line) {
      // The pieces left by one quad are passed on to the next, so several quads can hide a line
      // between them, which the tests by Tester do not allow.
      std::vector<primitives::VLine> pieces{line};
      for (const Quad& q : white_n) {
        std::vector<primitives::VLine> next;
        for (const auto& piece : pieces) {
          auto parts = uncovered(piece, q, W, H);
          next.insert(next.end(), parts.begin(), parts.end());
        }
        pieces = std::move(next);
      }
      return pieces;
    };
    std::vector<primitives::VLine> vlines;
    for (const auto& v : pr.vlines)
      for (const auto& piece : cut(v)) vlines.push_back(piece);
    pr.vlines = std::move(vlines);
    std::vector<std::pair<primitives::VLine, float>> widths;
    // This list holds its own copies of lines, so it is cut separately and each piece inherits the
    // width of its line.
    for (const auto& [v, wd] : pr.vline_widths)
      for (const auto& piece : cut(v)) widths.emplace_back(piece, wd);
    pr.vline_widths = std::move(widths);
  }
  bool beams_removed = erase_covered(pr.beams, [&](std::size_t i) {
    std::array<Pt, 4> c;
    for (int k = 0; k < 4; ++k) c[k] = pts(pr.beams[i][k].first, pr.beams[i][k].second);
    return t.covered(c);
  });
  erase_covered(pr.blobs, [&](std::size_t i) {
    const auto& b = pr.blobs[i];
    return t.covered(box4(b.left, b.top, b.right, b.bottom));
  });
  for (auto* list : {&pr.enclosures, &pr.tall_curves})
    erase_covered(*list, [&](std::size_t i) {
      const Rect& r = (*list)[i];
      return t.covered(box4(r.left, r.top, r.right, r.bottom));
    });

  // Arcs: sample by sample, remembering what earlier fills covered.
  arc_cover.resize(pr.arcs.size());
  {
    std::vector<bool> flags(pr.arcs.size(), false);
    bool any = false;
    for (std::size_t i = 0; i < pr.arcs.size(); ++i) {
      std::vector<Pt> samples;
      const auto* band = i < pr.arc_bands.size() ? &pr.arc_bands[i] : nullptr;
      // An arc with a band is sampled along its lower and upper edge, otherwise at the corners of
      // its box.
      if (band && !band->empty()) {
        for (auto [x, top, bottom] : *band) {
          samples.push_back(pts(x, top));
          samples.push_back(pts(x, bottom));
        }
      } else {
        const auto& a = pr.arcs[i];
        for (Pt p : box4(a.left, a.top, a.right, a.bottom)) samples.push_back(p);
      }
      auto& cover = arc_cover[i];
      // Cover from earlier fills counts only while the number of samples is unchanged; an arc new
      // since the last call has an empty entry and starts uncovered.
      if (cover.size() != samples.size()) cover.assign(samples.size(), false);
      bool all = true;
      for (std::size_t k = 0; k < samples.size(); ++k) {
        // Samples hidden before stay hidden, so two fills that each cover half an arc erase it
        // together.
        if (!cover[k])
          for (const Quad& q : white)
            if (inside(q, samples[k])) {
              cover[k] = true;
              break;
            }
        all = all && cover[k];
      }
      if (all) flags[i] = any = true;
    }
    if (any) {
      keep(pr.arcs, flags);
      keep(pr.arc_bands, flags);
      // The cover is matched to arcs by index and must shrink with them, or later fills would
      // credit the wrong arc.
      keep(arc_cover, flags);
    }
  }
  erase_covered(pr.hooks, [&](std::size_t i) {
    const auto& h = pr.hooks[i];
    return t.covered(std::array<Pt, 3>{pts(h.x0, h.y), pts(h.x1, h.y), pts(h.tip_x, h.tip_y)});
  });
  erase_covered(pr.filled_wedges, [&](std::size_t i) {
    std::array<Pt, 3> c;
    for (int k = 0; k < 3; ++k) c[k] = pts(pr.filled_wedges[i][k].first, pr.filled_wedges[i][k].second);
    return t.covered(c);
  });
  erase_covered(pr.wedges, [&](std::size_t i) {
    std::array<Pt, 4> c;
    for (int k = 0; k < 4; ++k) c[k] = pts(pr.wedges[i][k].first, pr.wedges[i][k].second);
    return t.covered(c);
  });
  return beams_removed;
}

}  // namespace score_reader::pdf::painted_out

namespace score_reader::pdf {

void Interpreter::paint_out(Path&& path, const std::optional<Box>& clip) {
  if (hidden) return;
  if (observer) observer->white_fill(path, clip);
  // Turns the corners of a last, unclosed subpath into a quad. This has to precede cut_to, which
  // clips the quads already recorded.
  path.close_rect_check();
  if (clip) {
    if (clip_is_empty(clip) || !path.cut_to(*clip)) return;
  }
  std::vector<primitives::Quad> white;
  for (const auto& q : path.quads) {
    primitives::Quad n;
    for (int i = 0; i < 4; ++i) {
      P p = to_norm(q[i]);
      n[i] = {p.x, p.y};
    }
    white.push_back(n);
  }
  // Once a beam has been erased, the remembered quad could refer to ink no longer on the page.
  if (painted_out::paint_out(prims, white, arc_cover)) last_beam_quad.reset();
}

}  // namespace score_reader::pdf
