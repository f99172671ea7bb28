/*
 * Fits printed beams to note heads that have moved vertically. Stems that reach a common beam are
 * gathered into groups; a group keeps its printed beams while all its stems stay within an allowed
 * length, and otherwise its beams shift together by the mean move of its heads. Shifting whites
 * out the old beams and stems, cuts the stems from the staff segments in place and fills the beams
 * anew, after which the stems are drawn to the same shift. Two helpers stand apart: one compares
 * segment lists, one gives a quad's bounding box.
 */
#include "shared/src/score_transpose/beams.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <limits>
#include <numeric>
#include <unordered_set>

namespace shared::score_transpose {

namespace {

using Corner = std::pair<float, float>;

// Hashes the bit patterns of the floats, to agree with SameBits: segments that compare equal there
// must hash alike here.
struct SegmentBits {
  std::size_t operator()(const Segment& s) const noexcept {
    std::size_t h = 0;
    for (float v : s) h = h * 1000003u ^ std::bit_cast<uint32_t>(v);
    return h;
  }
};
// Equality by bits, not by value: 0.0 and -0.0 differ, a NaN equals itself, and a segment with its
// ends swapped is another segment.
struct SameBits {
  bool operator()(const Segment& a, const Segment& b) const noexcept {
    for (std::size_t i = 0; i < 4; ++i)
      if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) return false;
    return true;
  }
};
using SegmentSet = std::unordered_set<Segment, SegmentBits, SameBits>;

// Corners ordered upper-left, upper-right, lower-right, lower-left.
Quad ordered_corners(const Quad& q) {
  Quad c = q;
  // Splits the corners into a left and a right pair by x; each pair is then ordered by y, which
  // grows downwards. strong_order keeps the comparison a valid ordering for every float, NaN
  // included.
  std::stable_sort(c.begin(), c.end(),
                   [](const Corner& a, const Corner& b) { return std::strong_order(a.first, b.first) < 0; });
  const bool left_swap = c[1].second < c[0].second, right_swap = c[3].second < c[2].second;
  const Corner ul = left_swap ? c[1] : c[0], ll = left_swap ? c[0] : c[1];
  const Corner ur = right_swap ? c[3] : c[2], lr = right_swap ? c[2] : c[3];
  return {ul, ur, lr, ll};
}

// Follows parents to the group's representative, pointing each visited entry at its grandparent on
// the way so that later lookups are shorter.
std::size_t root(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// Whether every member of the group keeps an allowed length under the printed beams.
bool beams_stay(const std::vector<Beamed>& beamed, const std::vector<std::size_t>& members) {
  constexpr float kBig = std::numeric_limits<float>::max();
  for (std::size_t k : members) {
    const Beamed& b = beamed[k];
    const bool up = b.stem.up;
    const float w = b.stem.beam_y, s = b.space;
    float moved = up ? -kBig : kBig, printed = moved;
    for (const HeadMove& h : b.heads) {
      // The head farthest from the beam sets the length: the lowest one for an up stem, the
      // highest for a down stem.
      moved = up ? std::max(moved, h.y + h.dy) : std::min(moved, h.y + h.dy);
      printed = up ? std::max(printed, h.y) : std::min(printed, h.y);
    }
    const float new_length = up ? moved - w : w - moved;
    const float printed_length = up ? printed - w : w - printed;
    // A stem printed 3.5 spaces long at scale 1 may become 1.75 to 6 spaces long; one printed at 2
    // spaces may shrink to 1.4, since the printed length less 0.6 is then the smaller bound. A
    // stem without heads passes, both its lengths being the same huge negative number.
    const float shortest = std::min(1.75f * s * b.scale, printed_length - 0.6f * s);
    if (!(shortest <= new_length && new_length <= printed_length + 2.5f * s)) return false;
  }
  return true;
}

}  // namespace

std::pair<std::vector<Segment>, std::vector<Segment>> changed(const std::vector<Segment>& before,
                                                              const std::vector<Segment>& after) {
  // Membership alone counts: a segment present twice before and once after is in neither result.
  // Both results keep their input's order and repeats.
  const SegmentSet in_before(before.begin(), before.end()), in_after(after.begin(), after.end());
  std::pair<std::vector<Segment>, std::vector<Segment>> out;
  for (const Segment& s : before)
    if (!in_after.count(s)) out.first.push_back(s);
  for (const Segment& s : after)
    if (!in_before.count(s)) out.second.push_back(s);
  return out;
}

Rect quad_box(const Quad& q) {
  Rect r{q[0].first, q[0].second, q[0].first, q[0].second};
  for (const Corner& c : q) {
    r.left = std::min(r.left, c.first);
    r.top = std::min(r.top, c.second);
    r.right = std::max(r.right, c.first);
    r.bottom = std::max(r.bottom, c.second);
  }
  return r;
}

void beams(const PagePrint& print, const std::vector<Beamed>& beamed, std::vector<std::vector<Segment>>& staff_segments,
           TransposedPage& page) {
  namespace np = score_reader::patch_engine::note_parts;
  const std::vector<Quad>& quads = print.note_parts.beams;
  const float aspect = print.aspect;

  // The beams each stem reaches within 0.3 of a space of its printed ends (a beam's x extent
  // holds every x it can be read at).
  std::vector<std::pair<float, float>> extents;
  extents.reserve(quads.size());
  for (const Quad& q : quads) {
    const Rect box = quad_box(q);
    extents.emplace_back(box.left, box.right);
  }
  std::vector<std::vector<std::size_t>> touched(beamed.size());
  for (std::size_t k = 0; k < beamed.size(); ++k) {
    const Beamed& b = beamed[k];
    const float lo = std::min(b.stem.beam_y, b.stem.tip) - 0.3f * b.space;
    const float hi = std::max(b.stem.beam_y, b.stem.tip) + 0.3f * b.space;
    for (std::size_t q = 0; q < quads.size(); ++q) {
      // The cheap test on the box comes first; the beam's vertical span is worked out only for
      // stems within its x range.
      if (b.stem.x < extents[q].first || b.stem.x > extents[q].second) continue;
      const auto span = np::beam_span(quads[q], b.stem.x);
      if (span && span->first <= hi && span->second >= lo) touched[k].push_back(q);
    }
  }

  // Stems sharing a beam are one group, transitively.
  std::vector<std::size_t> parent(beamed.size());
  std::iota(parent.begin(), parent.end(), std::size_t(0));
  std::vector<std::optional<std::size_t>> owner_of(quads.size());
  for (std::size_t k = 0; k < beamed.size(); ++k)
    for (std::size_t q : touched[k]) {
      if (owner_of[q]) {
        const std::size_t a = root(parent, *owner_of[q]), b = root(parent, k);
        // The smaller index becomes the root. If stems 0 and 1 share one beam and 1 and 2 another,
        // all three end under root 0.
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
      } else {
        owner_of[q] = k;
      }
    }
  std::vector<std::vector<std::size_t>> groups;
  std::vector<std::optional<std::size_t>> group_of(beamed.size());
  for (std::size_t k = 0; k < beamed.size(); ++k) {
    const std::size_t r = root(parent, k);
    if (!group_of[r]) {
      group_of[r] = groups.size();
      groups.emplace_back();
    }
    groups[*group_of[r]].push_back(k);
  }

  for (const std::vector<std::size_t>& members : groups) {
    // The vertical shift of the group's beams; 0 leaves them as printed.
    float u = 0;
    if (!beams_stay(beamed, members)) {
      std::vector<std::size_t> hit;
      float sum = 0;
      std::size_t count = 0;
      for (std::size_t k : members) {
        hit.insert(hit.end(), touched[k].begin(), touched[k].end());
        for (const HeadMove& h : beamed[k].heads) {
          sum += h.dy;
          ++count;
        }
      }
      std::sort(hit.begin(), hit.end());
      // A beam touched by several stems must be erased and filled once only.
      hit.erase(std::unique(hit.begin(), hit.end()), hit.end());
      // Head moves of -0.01, -0.02 and -0.03 give a shift of -0.02. Stems that touch no beam have
      // nothing to shift and keep 0.
      if (!hit.empty()) u = sum / float(std::max<std::size_t>(count, 1));
      if (u != 0) {
        // The first member's staff space serves the whole group; dividing by the aspect turns it
        // into a horizontal distance.
        const float s = beamed[members.front()].space, sx = s / aspect;
        for (std::size_t q : hit) {
          const auto [ul, ur, lr, ll] = ordered_corners(quads[q]);
          page.whiteout_polygons.push_back({Corner{ul.first - 0.12f * sx, ul.second - 0.12f * s},
                                            Corner{ur.first + 0.12f * sx, ur.second - 0.12f * s},
                                            Corner{lr.first + 0.12f * sx, lr.second + 0.12f * s},
                                            Corner{ll.first - 0.12f * sx, ll.second + 0.12f * s}});
          // All four corners move by the same amount, so the beam keeps its slant and thickness.
          // Only the whiteout is padded.
          page.filled_polygons.push_back({Corner{ul.first, ul.second + u}, Corner{ur.first, ur.second + u},
                                          Corner{lr.first, lr.second + u}, Corner{ll.first, ll.second + u}});
        }
        for (std::size_t k : members) {
          const StemRecord& st = beamed[k].stem;
          const float lo = std::min(st.beam_y, st.tip), hi = std::max(st.beam_y, st.tip);
          page.whiteouts.push_back({st.x - 0.2f * sx, lo, st.x + 0.2f * sx, hi});
          for (std::vector<Segment>& list : staff_segments) {
            std::vector<Segment> kept;
            kept.reserve(list.size());
            for (const Segment& g : list) {
              const bool vertical = g[0] == g[2];
              const float top = std::min(g[1], g[3]), bottom = std::max(g[1], g[3]);
              // Kept whole are segments that are not exactly vertical, lie over 0.2 of a space
              // from the stem, or merely touch the end of its range.
              if (!vertical || std::fabs(g[0] - st.x) > 0.2f * sx || !(bottom > lo) || !(top < hi)) {
                kept.push_back(g);
                continue;
              }
              // What sticks out beyond the stem survives: a segment from 0.10 to 0.30 over a stem
              // from 0.15 to 0.20 leaves 0.10 to 0.15 and 0.20 to 0.30.
              if (top < lo) kept.push_back({g[0], top, g[0], lo});
              if (bottom > hi) kept.push_back({g[0], hi, g[0], bottom});
            }
            list = std::move(kept);
          }
        }
      }
    }
    // Runs for groups whose beams stayed too, with a shift of 0, because their heads may still
    // have moved.
    for (std::size_t k : members) {
      const Beamed& b = beamed[k];
      // A stem without heads has no base to draw from.
      if (b.heads.empty()) continue;
      const float width = print.weights.stem.value_or(0.12f * b.space);
      draw_stem(page, b.stem, b.heads, b.space, aspect, b.scale, u, width);
    }
  }
}

}  // namespace shared::score_transpose
