/*
 * Sorts a page's marks into heads, dots, flags and beams, then works out which of that ink hangs
 * on a single note. page_note_parts gathers the marks once per page; stems_of and parts_of_note
 * take them together with the page's line segments and one NoteSpec. Both find candidate stems
 * with stems_by, settle each stem's direction with facing, and look for a beam before a flag.
 * parts_of_note goes on to cut stems, then ledger lines, out of a copy of the segments, and
 * collects boxes for what is removed. Tolerances scale with the staff space: `s` vertically, `hs`
 * (space over aspect) horizontally.
 */
#include "score_reader/src/patch_engine/note_parts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "score_reader/src/scene/page_scene.hpp"

namespace score_reader::patch_engine::note_parts {

namespace {

float centre(const Stem& s) { return (s.x0 + s.x1) / 2; }

// Whether a head hangs on the stem: beside it (0.2 to 1 horizontal space off its centre) and
// within its extent widened by 0.4 space.
bool counts(const Stem& stem, Point head, float s, float hs) {
  const float dx = std::fabs(head.first - centre(stem));
  return dx >= 0.2f * hs && dx <= hs && head.second >= stem.y0 - 0.4f * s && head.second <= stem.y1 + 0.4f * s;
}

// As y grows downwards, an up stem has its tip at y0 and its head end at y1; a down stem has them
// swapped.
struct Facing {
  bool up = false;
  float tip = 0, head_end = 0;
};

// Which way a stem points from the heads on it; none when no head is near either end.
std::optional<Facing> facing(const Stem& stem, const std::vector<Point>& heads, float own_y, float s, float hs) {
  // The note's own y seeds both distances, so the result holds even when the note is absent from
  // `heads`, as it is when parts_of_note calls.
  float d_top = std::fabs(stem.y0 - own_y), d_bottom = std::fabs(stem.y1 - own_y);
  for (const Point& h : heads)
    if (counts(stem, h, s, hs)) {
      d_top = std::min(d_top, std::fabs(stem.y0 - h.second));
      d_bottom = std::min(d_bottom, std::fabs(stem.y1 - h.second));
    }
  if (std::min(d_top, d_bottom) > 0.75f * s) return std::nullopt;
  // A tie counts as up. With space 0.01, a stem from 0.200 to 0.235 and a head at 0.234, the
  // distances are 0.034 and 0.001, so the stem points up with its tip at 0.200.
  const bool up = d_bottom <= d_top;
  return Facing{up, up ? stem.y0 : stem.y1, up ? stem.y1 : stem.y0};
}

// Takes the first flag in list order whose origin lies near the tip, not the closest one.
std::optional<FlagMark> flag_at(const std::vector<FlagMark>& flags, const Stem& stem, float tip, float s, float hs) {
  for (const FlagMark& f : flags)
    if (std::fabs(f.x - centre(stem)) <= 0.5f * hs && std::fabs(f.y - tip) <= 2 * s) return f;
  return std::nullopt;
}

}  // namespace

NoteParts page_note_parts(const primitives::PagePrimitives& prims) {
  const page::PageScene scene = page::PageScene::build(prims);
  NoteParts out;
  for (const page::Mark& m : scene.marks) {
    if (m.glyph >= prims.glyphs.size()) continue;
    const primitives::MusicGlyph& g = prims.glyphs[m.glyph];
    if (m.symbol.is_note_head())
      out.heads.push_back({g.x + g.width / 2, g.y});
    else if (m.symbol.is(symbols::SymbolKind::Dot))
      out.dots.push_back({g.x, g.y, g.width});
    else if (m.symbol.is(symbols::SymbolKind::Flag))
      out.flags.push_back({g.x, g.y, g.width, m.symbol.flag_count()});
  }
  // beam_of serves as a filter here; the quad is kept with its corners as drawn.
  for (const auto& q : prims.beams)
    if (page::beam_of(q, scene.page_size.first, scene.page_size.second)) out.beams.push_back(q);
  return out;
}

std::vector<Stem> stems_by(const std::vector<Segment>& segments, const NoteSpec& note) {
  const float s = note.space, hs = note.space / note.aspect;
  std::vector<Stem> candidates;
  for (const Segment& g : segments) {
    // Exact equality: a stroke that leans even slightly is no stem candidate.
    if (g[0] != g[2]) continue;
    const float x = g[0], dx = std::fabs(x - note.x);
    // Without this, a bar line beside a head near the bar's edge could be taken for its stem.
    if (std::fabs(x - note.bar_left) <= 0.2f * hs || std::fabs(x - note.bar_right) <= 0.2f * hs) continue;
    if (dx < 0.2f * hs || dx > hs) continue;
    candidates.push_back({x, x, std::min(g[1], g[3]), std::max(g[1], g[3])});
  }
  // Sorting by x makes c.x0 - t.x1 below never negative, so the join test needs no absolute value.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Stem& a, const Stem& b) { return std::pair(a.x0, a.y0) < std::pair(b.x0, b.y0); });
  std::vector<Stem> stems;
  for (const Stem& c : candidates) {
    // A stroke joins the first stem it fits, whether side by side or end to end with a gap under
    // half a space. Stems already separate are not merged later.
    auto joined = std::find_if(stems.begin(), stems.end(), [&](const Stem& t) {
      return c.x0 - t.x1 < 0.2f * hs && c.y0 < t.y1 + 0.5f * s && c.y1 > t.y0 - 0.5f * s;
    });
    if (joined == stems.end()) {
      stems.push_back(c);
      continue;
    }
    joined->x1 = std::max(joined->x1, c.x0);
    joined->y0 = std::min(joined->y0, c.y0);
    joined->y1 = std::max(joined->y1, c.y1);
  }
  // Length is tested after joining, so short pieces can add up: 0.9 and 0.8 spaces with a 0.1 gap
  // make a stem of 1.8.
  std::erase_if(stems, [&](const Stem& t) { return t.y1 - t.y0 < 1.5f * s; });
  return stems;
}

std::optional<std::pair<float, float>> beam_span(const primitives::Quad& corners, float x) {
  auto c = corners;
  // Sorting by x pairs the two left and the two right corners, whatever order the quad lists them
  // in.
  std::stable_sort(c.begin(), c.end(), [](const Point& a, const Point& b) { return a.first < b.first; });
  const float lx = (c[0].first + c[1].first) / 2, rx = (c[2].first + c[3].first) / 2;
  if (x < lx || x > rx) return std::nullopt;
  // A quad with almost no width uses its middle, which avoids dividing by zero. Otherwise edges
  // are interpolated: left 0.30 to 0.31 at x 0.2 and right 0.34 to 0.35 at x 0.4 give 0.31 to 0.32
  // at x 0.25.
  const float t = rx - lx < 1e-6f ? 0.5f : (x - lx) / (rx - lx);
  const float lt = std::min(c[0].second, c[1].second), lb = std::max(c[0].second, c[1].second);
  const float rt = std::min(c[2].second, c[3].second), rb = std::max(c[2].second, c[3].second);
  return std::pair(lt + t * (rt - lt), lb + t * (rb - lb));
}

std::optional<float> beam_edge(const std::vector<primitives::Quad>& beams, float x, float tip, float s, bool up,
                               const Stem& stem) {
  std::optional<float> out;
  for (const auto& q : beams) {
    const auto span = beam_span(q, x);
    if (!span) continue;
    const auto [top, bottom] = *span;
    // The window reaches three spaces from the tip towards the heads, to take in stacked beams,
    // but just 0.2 space beyond the tip. Of several beams the innermost edge wins: for an up stem,
    // the largest bottom.
    const bool near_tip =
        up ? top <= tip + 3 * s && bottom >= tip - 0.2f * s : bottom >= tip - 3 * s && top <= tip + 0.2f * s;
    if (!near_tip || !(bottom > stem.y0 - 0.2f * s) || !(top < stem.y1 + 0.2f * s)) continue;
    if (up)
      out = out ? std::max(*out, bottom) : bottom;
    else
      out = out ? std::min(*out, top) : top;
  }
  return out;
}

std::vector<StemOf> stems_of(const NoteParts& parts, const std::vector<Segment>& segments, const NoteSpec& note) {
  const float s = note.space, hs = note.space / note.aspect;
  std::vector<StemOf> out;
  for (const Stem& stem : stems_by(segments, note)) {
    const auto f = facing(stem, parts.heads, note.y, s, hs);
    if (!f) continue;
    StemOf o;
    o.x = centre(stem);
    o.tip = f->tip;
    o.head_end = f->head_end;
    o.up = f->up;
    // The flag is looked up when no beam is met, so a result never has both kind 1 and a flag.
    if (const auto edge = beam_edge(parts.beams, o.x, f->tip, s, f->up, stem)) {
      o.kind = 1;
      o.beam_y = *edge;
    } else if (const auto flag = flag_at(parts.flags, stem, f->tip, s, hs)) {
      o.has_flag = true;
      o.flag = *flag;
    }
    out.push_back(o);
  }
  return out;
}

PartsOfNote parts_of_note(const NoteParts& parts, const std::vector<Segment>& segments, const NoteSpec& note,
                          const std::vector<Point>& moving) {
  const float s = note.space, hs = note.space / note.aspect;
  auto at = [&](Point h, Point p) {
    return std::fabs(h.second - p.second) <= 0.25f * s && std::fabs(h.first - p.first) < hs;
  };
  std::vector<Point> staying;
  for (const Point& h : parts.heads)
    if (!at(h, {note.x, note.y}) && std::none_of(moving.begin(), moving.end(), [&](Point m) { return at(h, m); }))
      staying.push_back(h);
  // Moving heads still help decide the stem's direction, but they do not keep any ink in place,
  // since the later tests look at `staying`.
  std::vector<Point> deciding = staying;
  deciding.insert(deciding.end(), moving.begin(), moving.end());

  PartsOfNote out;
  out.segments = segments;
  for (const Stem& stem : stems_by(segments, note)) {
    const auto f = facing(stem, deciding, note.y, s, hs);
    if (!f) continue;
    std::vector<float> others;
    for (const Point& h : staying)
      if (counts(stem, h, s, hs)) others.push_back(h.second);
    // A staying head on the far side from the tip needs the whole stretch past this note, so
    // nothing of the stem is cut. For an up stem that is a head lower on the page.
    const bool held =
        std::any_of(others.begin(), others.end(), [&](float y) { return f->up ? y > note.y : y < note.y; });
    if (held) continue;
    // `far` is where the cut stops, measured from the head end: the tip for a plain stem, a beam's
    // edge so the beam survives, or 0.3 space short of the nearest staying head. In that last case
    // the flag stays too, as it belongs to the remaining chord.
    float far = f->tip;
    if (!others.empty()) {
      far = f->up ? *std::max_element(others.begin(), others.end()) + 0.3f * s
                  : *std::min_element(others.begin(), others.end()) - 0.3f * s;
    } else if (const auto edge = beam_edge(parts.beams, centre(stem), f->tip, s, f->up, stem)) {
      far = *edge;
    } else if (const auto flag = flag_at(parts.flags, stem, f->tip, s, hs)) {
      // One flag counts as 3.3 spaces long and each further one adds 0.8, so two give 4.1; the box
      // is clipped at the stem's head end.
      const float length = s * (flag->count ? float(flag->count - 1) * 0.8f + 3.3f : 3.3f);
      const float left = centre(stem) - 0.1f * hs, right = centre(stem) + std::max(flag->width, 1.2f * hs) + 0.1f * hs;
      if (f->up)
        out.rects.push_back({left, f->tip - 0.1f * s, right, std::min(f->tip + length, stem.y1)});
      else
        out.rects.push_back({left, std::max(f->tip - length, stem.y0), right, f->tip + 0.1f * s});
    }
    if (std::fabs(f->head_end - far) < 0.3f * s) continue;
    out.rects.push_back(
        {stem.x0 - 0.15f * hs, std::min(far, f->head_end), stem.x1 + 0.15f * hs, std::max(far, f->head_end)});
    std::vector<Segment> kept;
    for (const Segment& g : out.segments) {
      const float top = std::min(g[1], g[3]), bottom = std::max(g[1], g[3]);
      if (g[0] != g[2] || g[0] < stem.x0 || g[0] > stem.x1 || bottom < stem.y0 || top > stem.y1) {
        kept.push_back(g);
        continue;
      }
      // Keeps the part on the tip side of `far`: an up stroke from 0.200 to 0.235 with `far` at
      // 0.213 becomes 0.200 to 0.213. When `far` is the tip nothing is left, and the stroke is
      // dropped.
      const float a = f->up ? top : std::max(top, far), b = f->up ? std::min(bottom, far) : bottom;
      if (b > a) kept.push_back({g[0], a, g[0], b});
    }
    out.segments = std::move(kept);
  }

  std::vector<Segment> kept;
  for (const Segment& g : out.segments) {
    const float y = g[1], x0 = std::min(g[0], g[2]), x1 = std::max(g[0], g[2]);
    // The 0.3 space margin keeps the outer staff lines out. With the staff's bottom at 0.50, space
    // 0.01 and the note at 0.525, short lines at 0.51 and 0.52 qualify.
    const bool ledger = g[1] == g[3] && x0 <= note.x && note.x <= x1 && x1 - x0 <= 4 * hs &&
                        ((note.staff_bottom + 0.3f * s < y && y <= note.y + 0.3f * s) ||
                         (note.y - 0.3f * s <= y && y < note.staff_top - 0.3f * s));
    const bool below = y > note.staff_bottom;
    // A line stays if a staying head above or below its width sits on it or up to six spaces
    // further from the staff.
    const bool needed = std::any_of(staying.begin(), staying.end(), [&](Point h) {
      if (h.first < x0 || h.first > x1) return false;
      return below ? h.second >= y - 0.3f * s && h.second <= y + 6 * s
                   : h.second >= y - 6 * s && h.second <= y + 0.3f * s;
    });
    if (!ledger || needed) {
      kept.push_back(g);
      continue;
    }
    out.rects.push_back({x0 - 0.15f * hs, y - 0.15f * s, x1 + 0.15f * hs, y + 0.15f * s});
  }
  out.segments = std::move(kept);

  for (const auto& [x, y, width] : parts.dots) {
    if (!(x > note.x + 0.5f * hs && x < note.x + 2.6f * hs) || std::fabs(y - note.y) > 0.75f * s) continue;
    const float dx = x, dy = y, w = width;
    // A dot is left alone if it sits over or under a staying head, like a staccato dot, or if a
    // staying head to its left is strictly nearer in height. At equal distance it goes with this
    // note.
    const bool other = std::any_of(staying.begin(), staying.end(), [&](Point h) {
      const bool on_head = std::fabs(h.first - (dx + w / 2)) <= 0.6f * hs && std::fabs(h.second - dy) <= 2 * s;
      const bool claimed = dx > h.first + 0.5f * hs && dx < h.first + 2.6f * hs &&
                           std::fabs(dy - h.second) <= 0.75f * s && std::fabs(dy - h.second) < std::fabs(dy - note.y);
      return on_head || claimed;
    });
    if (other) continue;
    out.rects.push_back({x - 0.1f * hs, y - 0.35f * s, x + std::max(width, 0.5f * hs) + 0.1f * hs, y + 0.35f * s});
  }
  return out;
}

}  // namespace score_reader::patch_engine::note_parts
