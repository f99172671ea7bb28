/*
 * Groups thin pieces greedily: a group grows while the next piece fits within tolerance and ends
 * at the first that does not. Hairlines are sorted beforehand, so they may arrive in any order,
 * whereas stacks and curve bundles are found only among pieces that follow one another in the
 * input. The remaining functions compare segment lists, add a quadrilateral to a path and test for
 * a slanted bar.
 */
#include "score_reader/src/pdf/hatched.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

namespace score_reader::pdf {

namespace {

// A total order even for NaN and signed zeros, which the sorts need for a valid comparator.
bool less(float a, float b) { return std::strong_order(a, b) < 0; }

struct Rule {
  bool vertical = false;
  float lo = 0, hi = 0;  // extent along the segment
  float at = 0;          // mean position across it
  std::size_t index = 0;
};

}  // namespace

std::vector<Segment> hatched_rules(const std::vector<Segment>& segments) {
  std::vector<Rule> rules;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    float dx = std::fabs(s.a.x - s.b.x), dy = std::fabs(s.a.y - s.b.y);
    // Slanted segments and those under 0.02 both ways make no rule; the last loop passes them
    // through.
    if (dx >= 0.02f && dy < 0.02f)
      rules.push_back({false, std::min(s.a.x, s.b.x), std::max(s.a.x, s.b.x), (s.a.y + s.b.y) / 2.0f, i});
    else if (dx < 0.02f && dy >= 0.02f)
      rules.push_back({true, std::min(s.a.y, s.b.y), std::max(s.a.y, s.b.y), (s.a.x + s.b.x) / 2.0f, i});
  }
  std::stable_sort(rules.begin(), rules.end(), [](const Rule& a, const Rule& b) {
    if (a.vertical != b.vertical) return a.vertical;
    if (std::strong_order(a.lo, b.lo) != 0) return less(a.lo, b.lo);
    if (std::strong_order(a.hi, b.hi) != 0) return less(a.hi, b.hi);
    return less(a.at, b.at);
  });
  std::vector<Segment> merged;
  std::vector<bool> used(segments.size(), false);
  std::size_t g = 0;
  while (g < rules.size()) {
    const Rule& first = rules[g];
    std::size_t end = g + 1;
    // Extents are compared with the group's first rule, not the previous one, so they cannot drift
    // along the group.
    while (end < rules.size() && rules[end].vertical == first.vertical && std::fabs(rules[end].lo - first.lo) < 0.02f &&
           std::fabs(rules[end].hi - first.hi) < 0.02f)
      ++end;
    std::vector<Rule> group(rules.begin() + std::ptrdiff_t(g), rules.begin() + std::ptrdiff_t(end));
    // The first sort puts extent before position, so rules with slightly different extents may be
    // out of order across the group; the gaps below need ascending positions.
    std::stable_sort(group.begin(), group.end(), [](const Rule& a, const Rule& b) { return less(a.at, b.at); });
    std::size_t r = 0;
    while (r < group.size()) {
      std::size_t e = r + 1;
      bool wide_step = false;
      while (e < group.size() && group[e].at - group[e - 1].at <= 0.25f) {
        if (group[e].at - group[e - 1].at > 0.1f) wide_step = true;
        ++e;
      }
      float thickness = group[e - 1].at - group[r].at;
      // Three or more rules merge if all steps are at most 0.1; wider steps need a total between
      // 0.4 and 1.0. Positions 0, 0.2, 0.4, 0.6, 0.8 merge, while 0, 0.15, 0.3 stay apart.
      // Vertical rules must in any case total under 1.0.
      bool merge = e - r >= 3 && (!wide_step || (thickness > 0.4f && thickness < 1.0f));
      if (first.vertical && !(thickness < 1.0f)) merge = false;
      if (merge) {
        float mid = (group[r].at + group[e - 1].at) / 2.0f;
        const Rule& f = group[r];
        if (f.vertical)
          merged.push_back({{mid, f.lo}, {mid, f.hi}});
        else
          merged.push_back({{f.lo, mid}, {f.hi, mid}});
        // Flags go by input index, which each rule carries through both sorts.
        for (std::size_t k = r; k < e; ++k) used[group[k].index] = true;
      }
      r = e;
    }
    g = end;
  }
  for (std::size_t i = 0; i < segments.size(); ++i)
    if (!used[i]) merged.push_back(segments[i]);
  return merged;
}

std::vector<Quad4> hatched_stacks(const std::vector<Segment>& segs, bool strict, std::size_t least,
                                  float largest_step) {
  std::vector<Quad4> out;
  const float tol = strict ? 0.02f : 0.13f;
  std::size_t i = 0;
  while (i < segs.size()) {
    std::size_t last = i;
    std::size_t count = 1;
    float prev_step = 0, step = 0;
    for (std::size_t j = i + 1; j < segs.size(); ++j) {
      const Segment& cur = segs[last];
      const Segment& s = segs[j];
      // Each stroke is measured against the last accepted one: same x at both ends, a limited step
      // in y, and nearly the same step at the other end, which keeps the strokes parallel.
      if (!(std::fabs(s.a.x - cur.a.x) < 0.02f && std::fabs(s.b.x - cur.b.x) < 0.02f)) break;
      float d = s.a.y - cur.a.y;
      if (!(std::fabs(d) >= 0.02f && std::fabs(d) <= largest_step)) break;
      if (!(std::fabs((s.b.y - cur.b.y) - d) < tol)) break;
      // Steps can be compared only once two strokes have set the first one.
      if (count >= 2) {
        if (strict && !(std::fabs(d - prev_step) <= 0.02f)) break;
        if (!strict && ((d > 0 && prev_step < 0) || (d < 0 && prev_step > 0))) break;
      }
      prev_step = d;
      step = d;
      last = j;
      ++count;
    }
    const Segment& f = segs[i];
    const Segment& l = segs[last];
    // The strict measure counts one step per stroke, the other only the distance between the outer
    // strokes: four strokes 0.5 apart give 2.0 against 1.5.
    float thickness = strict ? std::fabs(step) * float(count) : std::fabs(l.a.y - f.a.y);
    float fw = std::fabs(f.b.x - f.a.x);
    // The first stroke must be at least 2 wide and no steeper than 45 degrees.
    if (count >= least && fw >= 2.0f && std::fabs(f.b.y - f.a.y) <= fw && thickness >= 1.0f)
      out.push_back({f.a, f.b, l.b, l.a});
    // Strokes of a rejected stack are skipped as well, not tried again from the second one.
    i = last + 1;
  }
  return out;
}

std::vector<std::tuple<P, P, P>> hatched_arcs(const std::vector<Cubic>& curves) {
  // Chains of curves that continue each other, as index ranges.
  std::vector<std::pair<std::size_t, std::size_t>> chains;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (!chains.empty()) {
      P end = curves[chains.back().second][3];
      P start = curves[i][0];
      if (std::fabs(start.x - end.x) < 0.001f && std::fabs(start.y - end.y) < 0.001f) {
        chains.back().second = i;
        continue;
      }
    }
    chains.push_back({i, i});
  }
  auto close = [](P a, P b) { return std::fabs(a.x - b.x) < 0.35f && std::fabs(a.y - b.y) < 0.35f; };
  std::vector<std::tuple<P, P, P>> out;
  std::size_t b = 0;
  while (b < chains.size()) {
    std::size_t e = b + 1;
    // Each chain is compared with its neighbour, so a bundle may fan out gradually by more than
    // 0.35 in all.
    while (e < chains.size() && close(curves[chains[e].first][0], curves[chains[e - 1].first][0]) &&
           close(curves[chains[e].second][3], curves[chains[e - 1].second][3]))
      ++e;
    if (e - b >= 4) {
      P lo = curves[chains[b].first][0], hi = lo;
      // Chains cover consecutive indices, so this range is exactly the bundle. Control points
      // count too, so the box encloses the curves but may be larger than their ink.
      for (std::size_t k = chains[b].first; k <= chains[e - 1].second; ++k)
        for (const P& p : curves[k]) {
          lo = P{std::min(lo.x, p.x), std::min(lo.y, p.y)};
          hi = P{std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
      out.emplace_back(lo, hi, curves[chains[b].first][0]);
    }
    b = e;
  }
  return out;
}

bool same_segments(const std::vector<Segment>& a, const std::vector<Segment>& b) {
  // An empty list matches nothing, not even another empty one.
  if (a.empty() || b.empty()) return false;
  if (std::max(a.size(), b.size()) - std::min(a.size(), b.size()) >= 2) return false;
  auto covered = [](const std::vector<Segment>& from, const std::vector<Segment>& in) {
    for (const Segment& s : from)
      for (P p : {s.a, s.b}) {
        bool found = false;
        for (const Segment& t : in) {
          for (P q : {t.a, t.b})
            if (std::fabs(p.x - q.x) < 0.01f && std::fabs(p.y - q.y) < 0.01f) found = true;
          if (found) break;
        }
        if (!found) return false;
      }
    return true;
  };
  // Both directions are needed, since one list's points may be just a part of the other's.
  return covered(a, b) && covered(b, a);
}

void close_onto(Path& path, const Quad4& q) {
  path.move_to(q[0]);
  path.line_to(q[1]);
  path.line_to(q[2]);
  path.line_to(q[3]);
  path.close_subpath();
}

bool sign_bar(const Quad4& q, const Box& box) {
  bool lone = false;
  // A corner is lone when no different corner shares its height within 0.01. An upright rectangle
  // has a partner for each corner and is turned down here.
  for (int i = 0; i < 4 && !lone; ++i) {
    bool paired = false;
    for (int j = 0; j < 4; ++j)
      if (j != i && !(q[j] == q[i]) && std::fabs(q[j].y - q[i].y) < 0.01f) paired = true;
    if (!paired) lone = true;
  }
  if (!lone) return false;
  // The bar's bounds may pass the sign's sides by less than 3 points or stop up to 0.5 short of
  // them, but may leave it above or below by at most 0.5.
  float mnx = q[0].x, mxx = q[0].x, mny = q[0].y, mxy = q[0].y;
  for (const P& p : q) {
    mnx = std::min(mnx, p.x);
    mxx = std::max(mxx, p.x);
    mny = std::min(mny, p.y);
    mxy = std::max(mxy, p.y);
  }
  // box: x0 left, y0 low, x1 right, y1 high
  return mny >= box.y0 - 0.5f && mxy <= box.y1 + 0.5f && box.x0 - 3.0f < mnx && mnx <= box.x0 + 0.5f &&
         box.x1 - 0.5f <= mxx && mxx < box.x1 + 3.0f;
}

}  // namespace score_reader::pdf
