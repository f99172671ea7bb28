/*
 * Joins fragments of music symbols that were drawn as separate rules, bars, strokes and small
 * shapes into single blobs. assemble scales the page's fractions to page units and runs three
 * passes: crossed pairs, strokes with heads, then rest bars. Used-flags shared by the passes keep
 * a fragment from entering two symbols, so the order of the passes decides who gets it. compose
 * draws the collected pieces into one 8 by 16 ink grid, and the results replace their fragments on
 * the page at the end.
 */
#include "score_reader/src/pdf/score.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "score_reader/src/pdf/painted_out.hpp"

namespace score_reader::pdf::score {

namespace {

using primitives::Blob;

// Edges in page units with y growing downward, so b is at least t.
struct Bounds {
  float l = 0, t = 0, r = 0, b = 0;
  float w() const { return r - l; }
  float h() const { return b - t; }
};

// Needs at least one point, since the first one seeds the box.
Bounds of_points(const std::vector<P>& ps) {
  Bounds bx{ps[0].x, ps[0].y, ps[0].x, ps[0].y};
  for (const P& p : ps) bx = {std::min(bx.l, p.x), std::min(bx.t, p.y), std::max(bx.r, p.x), std::max(bx.b, p.y)};
  return bx;
}

Bounds bounds(const Piece& piece) {
  if (auto* s = std::get_if<ShapePiece>(&piece)) return {s->blob.left, s->blob.top, s->blob.right, s->blob.bottom};
  if (auto* q = std::get_if<QuadPiece>(&piece)) return of_points({q->corners.begin(), q->corners.end()});
  const auto& l = std::get<LinePiece>(piece);
  Bounds b = of_points({l.a, l.b});
  // The stroke's half width is added on all four sides, so even a perfectly vertical line gets a
  // box with some width.
  return {b.l - l.half_width, b.t - l.half_width, b.r + l.half_width, b.b + l.half_width};
}

float segment_distance(P p, P a, P b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len2 = dx * dx + dy * dy;
  // Both ends coincide, and the projection below would divide by zero.
  if (len2 == 0) return std::hypot(p.x - a.x, p.y - a.y);
  float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool covers(const Piece& piece, P p, float tol) {
  if (auto* s = std::get_if<ShapePiece>(&piece)) {
    const Blob& b = s->blob;
    if (p.x < b.left || p.x > b.right || p.y < b.top || p.y > b.bottom) return false;
    // Maps the point to the shape's own grid. A point on the right edge gives 8 and is brought
    // back to column 7; the tiny minimum avoids dividing by a zero width.
    int col = std::min(int((p.x - b.left) / std::max(b.right - b.left, 0.000001f) * 8), 7);
    int row = std::min(int((p.y - b.top) / std::max(b.bottom - b.top, 0.000001f) * 16), 15);
    return b.ink.bit(row, col);
  }
  if (auto* q = std::get_if<QuadPiece>(&piece)) {
    const auto& c = q->corners;
    bool in = true;
    for (int k = 0; k < 4 && in; ++k) {
      P a = c[k], b = c[(k + 1) % 4], n = c[(k + 2) % 4];
      auto side = [&](P x) { return (b.x - a.x) * (x.y - a.y) - (b.y - a.y) * (x.x - a.x); };
      float sp = side(p), sn = side(n);
      // The point must lie on the same side of each edge as the corner after it, which works for
      // corners listed in either direction.
      if ((sp > 0 && sn < 0) || (sp < 0 && sn > 0)) in = false;
    }
    if (in) return true;
    for (int k = 0; k < 4; ++k)
      if (segment_distance(p, c[k], c[(k + 1) % 4]) <= tol) return true;
    return false;
  }
  const auto& l = std::get<LinePiece>(piece);
  // The tolerance widens lines thinner than the sampling step, which could otherwise pass between
  // the sample points.
  return segment_distance(p, l.a, l.b) <= std::max(l.half_width, tol);
}

bool overlaps(const Bounds& a, const Bounds& b) {
  float ox = std::min(a.r, b.r) - std::max(a.l, b.l);
  float oy = std::min(a.b, b.b) - std::max(a.t, b.t);
  // Widths 4 and 6 must share more than 2 units, and heights 10 and 20 more than 3.
  return ox > 0.5f * std::min(a.w(), b.w()) && oy > 0.3f * std::min(a.h(), b.h());
}

}  // namespace

// The list must not be empty. The grid spans the union of the pieces' boxes, and a cell is inked
// when its centre is covered by some piece, with half the smaller cell side as tolerance.
Blob compose(const std::vector<Piece>& pieces) {
  Bounds box = bounds(pieces.front());
  for (const Piece& p : pieces) {
    Bounds b = bounds(p);
    box = {std::min(box.l, b.l), std::min(box.t, b.t), std::max(box.r, b.r), std::max(box.b, b.b)};
  }
  float cw = box.w() / 8, ch = box.h() / 16, tol = std::min(cw, ch) / 2;
  // The number of pieces stands in for the subpath count; the pass for strokes with heads replaces
  // it afterwards.
  Blob out{box.l, box.t, box.r, box.b, {}, int32_t(pieces.size()), false};
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 8; ++c) {
      P p{box.l + cw * (float(c) + 0.5f), box.t + ch * (float(r) + 0.5f)};
      for (const Piece& piece : pieces)
        if (covers(piece, p, tol)) {
          out.ink.set(r, c);
          break;
        }
    }
  for (const Piece& p : pieces)
    if (auto* s = std::get_if<ShapePiece>(&p); s && s->blob.curved) out.curved = true;
  return out;
}

void assemble(primitives::PagePrimitives& pr, const std::vector<StrokeGroup>& groups) {
  // At least 1, because the results are divided by these sizes at the end. The stroke groups are
  // not scaled here and so must arrive in page units.
  const float W = std::max(pr.page_size.first, 1.0f), H = std::max(pr.page_size.second, 1.0f);
  std::vector<Blob> blobs = pr.blobs;
  for (Blob& b : blobs) {
    b.left *= W;
    b.right *= W;
    b.top *= H;
    b.bottom *= H;
  }
  std::vector<std::array<P, 4>> beams;
  for (const auto& q : pr.beams) {
    std::array<P, 4> c;
    for (int i = 0; i < 4; ++i) c[i] = P{q[i].first * W, q[i].second * H};
    beams.push_back(c);
  }
  struct Rule {
    float x, top, bottom;
  };
  std::vector<Rule> rules;
  for (const auto& v : pr.vlines) rules.push_back({v.x * W, std::min(v.y0, v.y1) * H, std::max(v.y0, v.y1) * H});
  std::vector<bool> blob_used(blobs.size()), beam_used(beams.size()), rule_used(rules.size());
  std::vector<Blob> composites;
  auto beam_box = [&](std::size_t i) { return of_points({beams[i].begin(), beams[i].end()}); };

  // Crossed pairs: two short rules crossed by two bars make an accidental.
  std::vector<std::size_t> cand;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    float len = rules[i].bottom - rules[i].top;
    if (len >= 3 && len <= 12) cand.push_back(i);
  }
  // strong_order ranks even NaN consistently, as a sort requires. Sorting by x is what allows the
  // inner loop to stop at the first rule more than 2.5 away.
  std::stable_sort(cand.begin(), cand.end(),
                   [&](std::size_t a, std::size_t b) { return std::strong_order(rules[a].x, rules[b].x) < 0; });
  for (std::size_t ai = 0; ai < cand.size(); ++ai) {
    std::size_t a = cand[ai];
    if (rule_used[a]) continue;
    const Rule& ra = rules[a];
    float la = ra.bottom - ra.top;
    for (std::size_t bi = ai + 1; bi < cand.size(); ++bi) {
      std::size_t b = cand[bi];
      const Rule& rb = rules[b];
      float dx = rb.x - ra.x;
      if (dx > 2.5f) break;
      float lb = rb.bottom - rb.top;
      // Lengths may differ by a quarter of the longer: 8 and 6 pass, 8 and 5.5 do not.
      if (dx < 0.8f || rule_used[b] || std::fabs(la - lb) > 0.25f * std::max(la, lb)) continue;
      float lo = std::max(ra.top, rb.top), hi = std::min(ra.bottom, rb.bottom);
      if (hi - lo < 0.5f * std::min(la, lb)) continue;
      // A bar must reach both rules within 0.6, be no wider than three gaps plus 0.6, no taller
      // than half the shorter rule, and centred in their common height. For rules 2 apart the
      // widest bar is 6.6, which excludes long beams.
      auto crossbar = [&](const Bounds& bx) {
        float cy = (bx.t + bx.b) / 2;
        return bx.l <= ra.x + 0.6f && bx.r >= rb.x - 0.6f && bx.w() <= 3 * dx + 0.6f &&
               bx.h() <= 0.5f * std::min(la, lb) && cy > lo - 0.5f && cy < hi + 0.5f;
      };
      std::vector<std::size_t> bars_q, bars_s;
      for (std::size_t k = 0; k < beams.size(); ++k)
        if (!beam_used[k] && crossbar(beam_box(k))) bars_q.push_back(k);
      for (std::size_t k = 0; k < blobs.size(); ++k)
        if (!blob_used[k] && blobs[k].subpaths == 1 && !blobs[k].curved &&
            crossbar({blobs[k].left, blobs[k].top, blobs[k].right, blobs[k].bottom}))
          bars_s.push_back(k);
      std::vector<Piece> pieces;
      // Exactly two bars of one kind are needed; with one, three or a mixture, the next partner
      // for the same rule is tried and nothing is marked as used.
      if (bars_q.size() == 2 && bars_s.empty()) {
        for (std::size_t k : bars_q) {
          pieces.push_back(QuadPiece{beams[k]});
          beam_used[k] = true;
        }
      } else if (bars_s.size() == 2 && bars_q.empty()) {
        for (std::size_t k : bars_s) {
          pieces.push_back(ShapePiece{blobs[k]});
          blob_used[k] = true;
        }
      } else {
        continue;
      }
      // Rule keeps no thickness, so both uprights are drawn with a fixed half width.
      pieces.push_back(LinePiece{{ra.x, ra.top}, {ra.x, ra.bottom}, 0.15f});
      pieces.push_back(LinePiece{{rb.x, rb.top}, {rb.x, rb.bottom}, 0.15f});
      rule_used[a] = rule_used[b] = true;
      composites.push_back(compose(pieces));
      break;
    }
  }

  // Stroked symbols with heads.
  struct Entry {
    std::vector<Piece> pieces;
    Bounds box;
    int32_t heads = 0;
  };
  std::vector<Entry> merged;
  for (const auto& [lines, half] : groups) {
    std::vector<P> all;
    for (const auto& l : lines) all.insert(all.end(), l.begin(), l.end());
    if (all.empty()) continue;
    Bounds gb = of_points(all);
    float w = gb.w(), h = gb.h();
    // Written as a negated condition so that NaN is rejected too. A group 7 high must be between
    // 0.7 and about 4.67 wide.
    if (!(h >= 2 && h <= 16 && h >= 1.5f * w && w >= 0.1f * h)) continue;
    std::vector<std::pair<P, P>> segs;
    for (const auto& l : lines)
      for (std::size_t i = 0; i + 1 < l.size(); ++i) segs.emplace_back(l[i], l[i + 1]);
    Entry e;
    for (std::size_t k = 0; k < blobs.size(); ++k) {
      const Blob& b = blobs[k];
      if (blob_used[k] || b.subpaths != 1) continue;
      float bw = b.right - b.left, bh = b.bottom - b.top;
      if (!(std::fabs(bw - bh) < 0.3f * std::max(bw, bh))) continue;
      // A head is nearly round and between 8% and 40% of the group's height across: 0.56 to 2.8
      // for a height of 7.
      if (!(0.08f * h < bw && bw < 0.4f * h)) continue;
      float cy = (b.top + b.bottom) / 2;
      if (!(cy < gb.b && cy > gb.t - bh)) continue;
      // Distance is measured from the middle of the right edge, since the heads looked for sit to
      // the left of their stroke.
      P edge{b.right, cy};
      bool near = false;
      for (const auto& [p, q] : segs)
        if (segment_distance(edge, p, q) < bw / 2 + half + 0.3f) near = true;
      if (!near) continue;
      blob_used[k] = true;
      e.pieces.push_back(ShapePiece{b});
      ++e.heads;
    }
    // Strokes without a head are left alone; no blob has been marked for them at this point.
    if (e.heads == 0) continue;
    for (const auto& [p, q] : segs) e.pieces.push_back(LinePiece{p, q, half});
    e.box = bounds(e.pieces.front());
    for (const Piece& p : e.pieces) {
      Bounds b = bounds(p);
      e.box = {std::min(e.box.l, b.l), std::min(e.box.t, b.t), std::max(e.box.r, b.r), std::max(e.box.b, b.b)};
    }
    bool joined = false;
    // Strokes of one symbol can arrive as several groups, so an entry whose box overlaps an
    // earlier one adds its pieces and heads to it.
    for (Entry& m : merged)
      if (overlaps(m.box, e.box)) {
        m.pieces.insert(m.pieces.end(), e.pieces.begin(), e.pieces.end());
        m.heads += e.heads;
        m.box = {std::min(m.box.l, e.box.l), std::min(m.box.t, e.box.t), std::max(m.box.r, e.box.r),
                 std::max(m.box.b, e.box.b)};
        joined = true;
        break;
      }
    if (!joined) merged.push_back(std::move(e));
  }
  for (const Entry& m : merged) {
    Blob b = compose(m.pieces);
    // All strokes together count as one part beside the heads, so two heads give 3.
    b.subpaths = m.heads + 1;
    composites.push_back(b);
  }

  // Rest bars: a small filled bar with level top and bottom that no stem crosses.
  for (std::size_t k = 0; k < beams.size(); ++k) {
    if (beam_used[k]) continue;
    Bounds bx = beam_box(k);
    float w = bx.w(), h = bx.h();
    bool level = true;
    for (const P& c : beams[k])
      if (!(std::fabs(c.y - bx.t) <= 0.05f || std::fabs(c.y - bx.b) <= 0.05f)) level = false;
    // The height is tested first, so the ratios do not divide by zero. A bar 3 wide and 1.25 high
    // has the ratio 2.4 and passes.
    if (!level || h < 0.8f || h > 3 || w / h < 1.8f || w / h > 3.2f) continue;
    bool crossed = false;
    // Rules already used in a crossed pair still count here. One that is longer than twice the
    // bar's height and comes within 0.4 of it rules the bar out.
    for (const Rule& r : rules)
      if (r.bottom - r.top > 2 * h && bx.l - 0.4f < r.x && r.x < bx.r + 0.4f && r.bottom > bx.t - 0.4f &&
          r.top < bx.b + 0.4f)
        crossed = true;
    if (crossed) continue;
    // A solid rectangle fills all 128 cells, so the grid is written directly without compose.
    Blob b{bx.l, bx.t, bx.r, bx.b, primitives::Ink{~uint64_t(0), ~uint64_t(0)}, 1, false};
    composites.push_back(b);
    beam_used[k] = true;
  }

  if (composites.empty()) return;
  // The flags match the page's lists by index, so they have to be applied before the composites
  // are appended below.
  painted_out::keep(pr.blobs, blob_used);
  painted_out::keep(pr.beams, beam_used);
  painted_out::keep(pr.vlines, rule_used);
  for (Blob b : composites) {
    b.left /= W;
    b.right /= W;
    b.top /= H;
    b.bottom /= H;
    pr.blobs.push_back(b);
  }
}

}  // namespace score_reader::pdf::score
