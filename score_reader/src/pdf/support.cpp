/*
 * Turns raw page and text data into simpler values for the page reading. The helpers share no
 * state and do not call one another, so no order between them matters. The two that look for drawn
 * shapes compare boxes or strokes in page-frame points, then subtract an origin, divide by a scale
 * and flip y for their results. Input that does not fit is passed over rather than reported.
 */
#include "score_reader/src/pdf/support.hpp"

#include <algorithm>
#include <cmath>

#include "score_reader/src/pdf/interpreter.hpp"

namespace score_reader::pdf {

// A read that throws ends the list early but keeps the flags gathered so far, so the result can be
// shorter than the array; it is empty when `groups` is no array. An entry without a reference
// still gets a false flag, which keeps flags and entries in step.
std::vector<bool> hidden_flags(Handle groups, const std::vector<ObjRef>& hidden) {
  std::vector<bool> out;
  try {
    if (!groups.isArray()) return out;
    int n = groups.getArrayNItems();
    for (int i = 0; i < n; ++i) {
      auto r = ref_of(groups.getArrayItem(i));
      out.push_back(r && std::find(hidden.begin(), hidden.end(), *r) != hidden.end());
    }
  } catch (...) {}
  return out;
}

std::vector<TjItem> tj_items(const Obj& array) {
  std::vector<TjItem> out;
  for (const Obj& o : array.items) {
    if (o.kind == Obj::Kind::String)
      out.push_back(TjItem{true, o.bytes, 0});
    else if (o.is_number())
      out.push_back(TjItem{false, {}, o.num()});
  }
  return out;
}

// Notes that differ only in stem direction share one result, as 0xE1D5 and 0xE1D6 both give
// 0x1D15F. The 0xEC and 0xED codes are second code points for the same symbols.
char32_t smufl_to_unicode(char32_t c) {
  switch (c) {
    case 0xE1D0:
    case 0xECA0: return 0x1D15C;
    case 0xE1D2:
    case 0xECA2: return 0x1D15D;
    case 0xE1D3:
    case 0xE1D4:
    case 0xECA3:
    case 0xECA4: return 0x1D15E;
    case 0xE1D5:
    case 0xE1D6:
    case 0xECA5:
    case 0xECA6: return 0x1D15F;
    case 0xE1D7:
    case 0xE1D8:
    case 0xECA7:
    case 0xECA8: return 0x1D160;
    case 0xE1D9:
    case 0xE1DA:
    case 0xECA9:
    case 0xECAA: return 0x1D161;
    case 0xE1E7:
    case 0xECB7: return 0x1D16D;
    case 0xE260:
    case 0xED60: return 0x266D;
    case 0xE261:
    case 0xED61: return 0x266E;
    case 0xE262:
    case 0xED62: return 0x266F;
    case 0xE263:
    case 0xED63: return 0x1D12A;
    case 0xE264:
    case 0xED64: return 0x1D12B;
    case 0xE870: return 0x00B0;
    case 0xE871: return 0x00F8;
    case 0xE872: return 0x002B;
    case 0xE873: return 0x0394;
    case 0xE874: return 0x2212;
    default: return c;
  }
}

std::vector<std::pair<float, float>> word_spans(const std::vector<std::pair<float, float>>& advances, float size,
                                                const Matrix& tm, float origin_x, float scale_x) {
  std::vector<std::pair<float, float>> out;
  out.reserve(advances.size());
  for (auto [a, b] : advances) {
    // With size 10, tm.a 1, tm.e 100, origin_x 0 and scale_x 500, an advance of 0.5 lands at 105 /
    // 500 = 0.21.
    float xa = (tm.a * a * size + tm.e - origin_x) / scale_x;
    float xb = (tm.a * b * size + tm.e - origin_x) / scale_x;
    // A negative tm.a mirrors the text and swaps the ends, so they are put back in rising order.
    out.emplace_back(std::min(xa, xb), std::max(xa, xb));
  }
  return out;
}

std::vector<primitives::SystemEdit> page_system_edits(const std::vector<SystemOverride>& edits, uint64_t page) {
  std::vector<primitives::SystemEdit> out;
  for (const SystemOverride& e : edits)
    if (e.page == page) out.push_back(e.edit);
  return out;
}

std::vector<primitives::Arc> dashed_arcs(std::vector<Box> dashes, P origin, P scale) {
  std::vector<primitives::Arc> out;
  // The search below only looks to the right of the last dash, so it needs the boxes ordered by
  // left edge. The strong order stays a valid sort order even with a NaN among them.
  std::stable_sort(dashes.begin(), dashes.end(),
                   [](const Box& a, const Box& b) { return std::strong_order(a.x0, b.x0) < 0; });
  std::vector<bool> used(dashes.size(), false);
  auto mid = [](const Box& b) { return (b.y0 + b.y1) / 2.0f; };
  for (std::size_t i = 0; i < dashes.size(); ++i) {
    if (used[i]) continue;
    std::vector<std::size_t> run{i};
    std::size_t last = i;
    while (true) {
      std::optional<std::size_t> next;
      for (std::size_t j = last + 1; j < dashes.size(); ++j) {
        float g = dashes[j].x0 - dashes[last].x1;
        // Height is compared with the last dash taken, not the first, so a run may drift by up to
        // 2 points at each step.
        if (g >= 0 && !used[j] && std::fabs(mid(dashes[j]) - mid(dashes[last])) <= 2.0f) {
          next = j;
          break;
        }
      }
      // The first match is also the nearest, because of the sort; if its gap is over 3 points, no
      // later dash can be closer. Dashes at 0-2, 4-6 and 8-10 have gaps of 2 and make one run.
      if (!next || dashes[*next].x0 - dashes[last].x1 > 3.0f) break;
      run.push_back(*next);
      last = *next;
    }
    // A short run leaves its dashes unmarked, so they can still join a run begun further right.
    if (run.size() < 3) continue;
    float x0 = dashes[run[0]].x0, x1 = dashes[run[0]].x1, y0 = dashes[run[0]].y0, y1 = dashes[run[0]].y1;
    for (std::size_t k : run) {
      used[k] = true;
      x0 = std::min(x0, dashes[k].x0);
      x1 = std::max(x1, dashes[k].x1);
      y0 = std::min(y0, dashes[k].y0);
      y1 = std::max(y1, dashes[k].y1);
    }
    float h = (origin.y - mid(dashes[run[0]])) / scale.y;
    out.push_back(primitives::Arc{(x0 - origin.x) / scale.x, (origin.y - y1) / scale.y, (x1 - origin.x) / scale.x,
                                  (origin.y - y0) / scale.y, h, h, h});
  }
  return out;
}

std::vector<primitives::Hook> lilypond_hooks(const std::vector<Segment>& strokes, P origin, P scale) {
  std::vector<primitives::Hook> out;
  for (const Segment& a : strokes) {
    float a_len = std::fabs(a.a.x - a.b.x), rise = std::fabs(a.a.y - a.b.y);
    // LilyPond slopes a tuplet bracket with its notes; a stroke steeper than one in two is none.
    // Over two close notes (a quarter and an eighth under a 3) each half of the bracket is
    // hardly longer than its hook, or shorter.
    if (!(a_len > 1.0f && rise <= 0.5f * a_len)) continue;
    P left = a.a.x <= a.b.x ? a.a : a.b;
    P right = a.a.x <= a.b.x ? a.b : a.a;
    for (const Segment& b : strokes) {
      if (!(std::fabs(b.a.x - b.b.x) < 0.25f)) continue;
      float b_len = std::fabs(b.a.y - b.b.y);
      if (b_len < 1.0f || b_len > 8.0f) continue;
      // The order of the pairs carries meaning: k below 2 means that b.a touches the long stroke,
      // and an even k means that it touches the left end. The far ends are picked from k below.
      const std::pair<P, P> tests[4] = {{b.a, left}, {b.a, right}, {b.b, left}, {b.b, right}};
      for (int k = 0; k < 4; ++k) {
        P bp = tests[k].first, end = tests[k].second;
        if (std::fabs(bp.x - end.x) < 0.6f && std::fabs(bp.y - end.y) < 0.6f) {
          if (a_len > 0.5f * b_len) {
            P other = k < 2 ? b.b : b.a;
            P open = k % 2 == 0 ? right : left;
            out.push_back(primitives::Hook{(origin.y - open.y) / scale.y, (left.x - origin.x) / scale.x,
                                           (right.x - origin.x) / scale.x, (bp.x - origin.x) / scale.x,
                                           (origin.y - other.y) / scale.y});
          }
          // One hook at most comes from each pair of strokes, even when several ends lie close
          // enough to match.
          break;
        }
      }
    }
  }
  return out;
}

}  // namespace score_reader::pdf
