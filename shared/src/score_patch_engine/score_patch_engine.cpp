/*
 * Turns stored score patches into changes of pitch, drawing and reading. A patch finds its head by
 * head_center, the place the head was read at, while glyph_origin says where its glyph is drawn,
 * so the difference between the two is the head's move. page_fixes gathers pitch edits and added
 * notes from the patches, fixed_bars applies them bar by bar, and fixed_reading writes the outcome
 * into a copy of the pages. flatten_patches draws the same patches into the PDF and has the file
 * carry the corrected reading. Page y grows downward throughout, so a move up the staff is a
 * smaller y.
 */
#include "shared/src/score_patch_engine/score_patch_engine.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "score_reader/src/patch_engine/bar_fixes.hpp"
#include "score_reader/src/patch_engine/glyph.hpp"
#include "score_reader/src/pdf/carried.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"

namespace shared::score_patch_engine {

namespace mx = score_reader::musicxml;
namespace fl = score_reader::patch_engine::flatten;
namespace glyph = score_reader::patch_engine::glyph;
using score_reader::Frac;
using score_reader::notation::PageNotation;

namespace {

// C++ division drops the fraction towards zero, so one is taken off when there is a remainder and
// the signs differ: -1 / 7 is 0, and this gives -1.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
// For a positive b the result lies in 0 to b - 1, also below zero: floor_mod(-1, 7) is -1 - 7 * -1
// = 6, which can index a table of seven steps.
int64_t floor_mod(int64_t a, int64_t b) { return a - b * floor_div(a, b); }

bool near(float a, float b, float tol) { return std::fabs(a - b) < tol; }
bool same_point(const Point& a, const Point& b, float tol) { return near(a[0], b[0], tol) && near(a[1], b[1], tol); }

bool is_head_glyph(const GlyphType& g) {
  return std::holds_alternative<score_patch::NoteHeadBlack>(g) ||
         std::holds_alternative<score_patch::NoteHeadHalf>(g) || std::holds_alternative<score_patch::NoteHeadWhole>(g);
}
// Rests on the order of GlyphType's alternatives: the first five have to stay the accidentals, and
// one put in before them would change what this accepts.
bool is_accidental_glyph(const GlyphType& g) { return g.index() <= 4; }

Frac reduced(const score_patch::Fraction& f) { return Frac::make(f.first, f.second); }

}  // namespace

// Semitones from the pitch at step s, altered by cur, to the step n places on, altered as the key
// has it. The octave is counted by floor_div, so steps below zero work: s = 0, n = -1 with no
// alterations gives t = -1, octave -1 and step 6, hence -12 + 11 = -1. With s = 3, n = 1 and
// key[4] = 1 it is 1 + 7 - 5 = 3.
int32_t moved_semitones(bool known, int32_t s, int32_t n, const std::array<int8_t, 7>& key, int32_t cur) {
  if (!known) return 0;
  static constexpr int32_t kNatural[7] = {0, 2, 4, 5, 7, 9, 11};
  // Added in 64 bits, so that two large 32-bit values cannot overflow.
  const int64_t t = int64_t(s) + n;
  const auto tm = static_cast<std::size_t>(floor_mod(t, 7)), sm = static_cast<std::size_t>(floor_mod(s, 7));
  return static_cast<int32_t>(12 * (floor_div(t, 7) - floor_div(s, 7)) + key[tm] + kNatural[tm] - cur - kNatural[sm]);
}

// Ledger lines from the staff out to a head at y, none for a head within the staff, each reaching
// 0.3 of ssx past the head on both sides. With top = 100 and ss = 10, a head at 80 gets lines at
// 90 and 80, and one at 85, in the space, gets only 90.
std::vector<Segment> ledgers(float y, float top, float ss, float left, float width, float ssx) {
  const float x0 = left - 0.3f * ssx, x1 = left + width + 0.3f * ssx;
  std::vector<Segment> out;
  // The 0.05 forgives a head drawn a hair short of its line: 1.96 spaces still count as 2. A
  // quotient that is not finite, as when ss is 0, gives no lines, and the cap of 64 keeps the cast
  // to int in range.
  auto count = [](float v) {
    const float n = std::floor(v + 0.05f);
    return std::isfinite(n) && n > 0 ? static_cast<int>(std::min(n, 64.0f)) : 0;
  };
  if (y < top) {
    const int n = count((top - y) / ss);
    for (int i = 1; i <= n; ++i) out.push_back({x0, top - float(i) * ss, x1, top - float(i) * ss});
  } else {
    const float bottom = top + 4 * ss;
    const int n = count((y - bottom) / ss);
    for (int i = 1; i <= n; ++i) out.push_back({x0, bottom + float(i) * ss, x1, bottom + float(i) * ss});
  }
  return out;
}

// The parts of the page's lines to draw again over a patch's mask, and for a moved head also the
// piece that joins its stem to it. Segments are expected with their smaller x and y first; one
// given the other way round is lost in the clipping.
std::vector<Segment> redrawn_lines(const ScorePatch& patch, const std::vector<Segment>& lines) {
  std::vector<Segment> out;
  if (!patch.mask) return out;
  const float x0 = patch.mask->x, y0 = patch.mask->y;
  const float x1 = x0 + patch.mask->width, y1 = y0 + patch.mask->height;
  const bool moved = std::holds_alternative<score_patch::ReplaceNotehead>(patch.operation) && patch.head_center &&
                     std::fabs((*patch.head_center)[1] - patch.glyph_origin[1]) > 0.000001f;
  if (moved) {
    const float oy = patch.glyph_origin[1], quarter = patch.mask->width / 4;
    for (const Segment& s : lines) {
      // Only exactly upright segments can be stems here; they may stand up to a quarter of the
      // mask's width outside it, since a stem runs along the head's side.
      if (s[0] != s[2]) continue;
      if (s[0] < x0 - quarter || s[0] > x1 + quarter) continue;
      if (s[1] > y1 || s[3] < y0) continue;
      // Picks the stem's end so that the new piece closes the gap to the head: for a stem from 50
      // to 80 a head moved to 90 gets 80 to 90, and one moved to 40 gets 40 to 50.
      const float e = s[1] <= oy ? s[3] : s[1];
      out.push_back({s[0], std::min(oy, e), s[0], std::max(oy, e)});
    }
  }
  for (const Segment& s : lines) {
    const Segment cut{std::max(s[0], x0), std::max(s[1], y0), std::min(s[2], x1), std::min(s[3], y1)};
    // Equality has to pass, because the cut of a level line has no height and that of an upright
    // one no width.
    if (cut[0] <= cut[2] && cut[1] <= cut[3]) out.push_back(cut);
  }
  return out;
}

// Joins segments that print as one line. A segment goes into the first stroke of its direction
// that overlaps it lengthwise and lies within 0.12 of tx (upright) or ty (level) beside it. The
// outcome can depend on the order of the input, as strokes already begun are not joined to one
// another later. Whatever is not exactly upright counts as level, and is flattened to its first
// point's y when joined.
std::vector<Segment> one_line_per_stroke(const std::vector<Segment>& segments, float tx, float ty) {
  struct Stroke {
    Segment s;
    bool vertical;
    // How many segments the stroke's position is the mean of.
    int count;
  };
  std::vector<Stroke> strokes;
  for (const Segment& g : segments) {
    const bool vertical = g[0] == g[2];
    // Points into the vector, so nothing may be appended to it while this is in use; the append
    // below happens only when it is null.
    Stroke* into = nullptr;
    for (Stroke& k : strokes) {
      if (k.vertical != vertical) continue;
      if (vertical) {
        const bool overlap =
            std::min(g[1], g[3]) <= std::max(k.s[1], k.s[3]) && std::max(g[1], g[3]) >= std::min(k.s[1], k.s[3]);
        if (overlap && std::fabs(g[0] - k.s[0]) < 0.12f * tx) into = &k;
      } else {
        const bool overlap =
            std::min(g[0], g[2]) <= std::max(k.s[0], k.s[2]) && std::max(g[0], g[2]) >= std::min(k.s[0], k.s[2]);
        if (overlap && std::fabs(g[1] - k.s[1]) < 0.12f * ty) into = &k;
      }
      if (into) break;
    }
    if (!into) {
      strokes.push_back({g, vertical, 1});
      continue;
    }
    Stroke& k = *into;
    const float n = float(k.count);
    if (vertical) {
      // A running mean, weighted by the segments so far: x of 10 and 11 give 10.5, and a third at
      // 11.4 gives (10.5 * 2 + 11.4) / 3 = 10.8. The next segment is measured against this mean,
      // not against the first one.
      const float x = (k.s[0] * n + g[0]) / (n + 1);
      const float lo = std::min({k.s[1], k.s[3], g[1], g[3]}), hi = std::max({k.s[1], k.s[3], g[1], g[3]});
      k.s = {x, lo, x, hi};
    } else {
      const float y = (k.s[1] * n + g[1]) / (n + 1);
      const float lo = std::min({k.s[0], k.s[2], g[0], g[2]}), hi = std::max({k.s[0], k.s[2], g[0], g[2]});
      k.s = {lo, y, hi, y};
    }
    ++k.count;
  }
  std::vector<Segment> out;
  out.reserve(strokes.size());
  for (const Stroke& k : strokes) out.push_back(k.s);
  return out;
}

// Lines and spaces the head has moved, up being positive: read at 100 and drawn at 90 with a staff
// space of 10, it has moved 10 / 5 = 2 steps. Without a head or a staff space it is 0, which
// callers take as not moved.
int32_t moved_steps(const ScorePatch& p) {
  if (!p.head_center || p.staff_space <= 0) return 0;
  return static_cast<int32_t>(std::lround(((*p.head_center)[1] - p.glyph_origin[1]) / (p.staff_space / 2)));
}

namespace {
// Also true for a replacement that leaves the head at its height; callers that need a real move
// ask moved_steps as well.
bool is_move_of(const ScorePatch& p, Point head) {
  return p.head_center && same_point(*p.head_center, head, 0.0001f) &&
         std::holds_alternative<score_patch::ReplaceNotehead>(p.operation) && p.staff_space > 0;
}
}  // namespace

// Steps from the head's read place after a further move by delta, and whether that is within 14
// either way. Moves add up: delta 1 on a stored move of 2 gives 3. A tried patch for this head
// takes the place of the stored ones. The total is returned even when it is too far.
std::pair<bool, int32_t> next_steps(const std::vector<ScorePatch>& patches, const ScorePatch* tried, int32_t delta,
                                    Point head) {
  int32_t total = delta;
  if (tried && is_move_of(*tried, head)) {
    total = delta + moved_steps(*tried);
  } else {
    // From the back, so the latest stored move counts, and only that one: each patch holds the
    // whole distance from the read place, not a part of it.
    for (auto it = patches.rbegin(); it != patches.rend(); ++it)
      if (is_move_of(*it, head) && moved_steps(*it) != 0) {
        total = delta + moved_steps(*it);
        break;
      }
  }
  return {std::abs(total) < 15, total};
}

// The same choice of stored patch as in next_steps, returned as a copy.
std::optional<ScorePatch> applied_move(const std::vector<ScorePatch>& patches, Point head) {
  for (auto it = patches.rbegin(); it != patches.rend(); ++it)
    if (is_move_of(*it, head) && moved_steps(*it) != 0) return *it;
  return std::nullopt;
}

// Finds the moved head drawn under a point and returns where it was read, which is the key the
// other functions look heads up by.
std::optional<Point> moved_head_at(const std::vector<ScorePatch>& patches, uint16_t page, Point point) {
  for (auto it = patches.rbegin(); it != patches.rend(); ++it) {
    const ScorePatch& p = *it;
    if (p.page_index != page || !std::holds_alternative<score_patch::ReplaceNotehead>(p.operation)) continue;
    if (p.staff_space <= 0 || !p.head_center || moved_steps(p) == 0) continue;
    // bounding_box stands around the read place, so it is shifted to the drawn one: read at 100
    // and drawn at 90, a box from 95 to 105 is hit from 85 to 95.
    const float dy = p.glyph_origin[1] - (*p.head_center)[1];
    const RectF32& b = p.bounding_box;
    if (point[0] >= b.x && point[0] <= b.x + b.width && point[1] >= b.y + dy && point[1] <= b.y + dy + b.height)
      return *p.head_center;
  }
  return std::nullopt;
}

std::optional<RectF32> glyph_box(char32_t code, Point origin, float ss, float ssx) {
  auto b = glyph::glyph_bounds(code);
  if (!b) return std::nullopt;
  const float left = origin[0] + b->min.first * ssx, right = origin[0] + b->max.first * ssx;
  // Glyph bounds have y growing upward, so the glyph's largest y makes the top: origin 100, ss 10
  // and a maximum of 0.5 give 95.
  const float top = origin[1] - b->max.second * ss, bottom = origin[1] - b->min.second * ss;
  return RectF32{left, top, right - left, bottom - top};
}

// A second patch that goes with base, such as another sign beside it, sharing its bar, staff and
// mask. head_center is not filled in, so pitch_edits passes over it and the copied pitch offset is
// not applied a second time. A glyph without a code or bounds gives nothing.
std::optional<ScorePatch> rider_on(const ScorePatch& base, const std::string& suffix, PatchOperation operation,
                                   GlyphType glyph_type, Point origin, float ssx) {
  auto code = score_patch::smufl(glyph_type);
  if (!code) return std::nullopt;
  auto box = glyph_box(*code, origin, base.staff_space, ssx);
  if (!box) return std::nullopt;
  ScorePatch p;
  p.patch_id = base.patch_id + "+" + suffix;
  p.page_index = base.page_index;
  p.measure_index = base.measure_index;
  p.bar_number = base.bar_number;
  p.bounding_box = *box;
  p.operation = std::move(operation);
  p.glyph_type = std::move(glyph_type);
  p.pitch_offset_semitones = base.pitch_offset_semitones;
  p.staff_space = base.staff_space;
  p.staff_top = base.staff_top;
  p.glyph_origin = origin;
  p.mask = base.mask;
  return p;
}

std::optional<ScorePatch> left_out_patch(std::size_t page, std::size_t measure, uint64_t bar_number,
                                         const score_reader::notation::LeftOutNote& note, float staff_top) {
  // page_index has 16 bits; a larger page would be cut down to a wrong one.
  if (page >= 65536) return std::nullopt;
  const auto [x, y] = note.head;
  ScorePatch p;
  // Made only from the page, bar and head, so the same note gets the same id each time.
  p.patch_id = fmt::format("left-out-{}-{}-{:.4f}-{:.4f}", page, measure, x, y);
  p.page_index = static_cast<uint16_t>(page);
  p.measure_index = measure;
  p.bar_number = bar_number;
  p.bounding_box = {x, y, 0, 0};
  p.operation = score_patch::InsertNote{note.midi, {note.onset.num, note.onset.den}, {note.dur.num, note.dur.den}};
  p.glyph_type = score_patch::NoteHeadBlack{};
  p.staff_top = staff_top;
  p.head_center = Point{x, y};
  p.glyph_origin = {x, y};
  return p;
}

namespace slur {

// Builds a slur between two heads, given in either order, as two parabolic arcs over the line
// joining its ends. It is raised to clear the staff's heads between them, as far as the height
// limit lets it.
std::optional<ScorePatch> build_slur(const PageNotation& page, const SlurBar& bar, bool above, const std::string& id,
                                     float aspect, Point a, Point b) {
  if (bar.staff >= page.staves.size() || bar.page >= 65536 || aspect <= 0) return std::nullopt;
  const auto& staff = page.staves[bar.staff];
  const float ss = (staff.bottom - staff.top) / 4, ssx = ss / aspect;
  const Point left = a[0] <= b[0] ? a : b, right = a[0] <= b[0] ? b : a;
  const float span = right[0] - left[0];
  // Too short a slur is refused, which also keeps the division by span below away from zero.
  if (span < ssx) return std::nullopt;
  // The ends stand 0.7 of a staff space off the heads. page_slurs takes the same 0.7 off again to
  // find the heads, so the two have to change together.
  const float dir = above ? -1.0f : 1.0f, off = dir * 0.7f * ss;
  const float ly = left[1] + off, ry = right[1] + off;
  // The height the arc needs to pass the heads in between. At t the arc reaches 4t(1 - t) of its
  // full height, so a head's distance is divided by that: 20 beyond the joining line needs 20 at
  // the middle but 20 / 0.75, about 26.7, at t = 0.25.
  float u = 0;
  for (const auto& m : page.measures) {
    if (m.staff != bar.staff) continue;
    auto heads_of = [&](const auto& list) {
      for (const auto& [x, y] : list) {
        // Leaving out heads within half a space of the ends also keeps t off 0 and 1, where the
        // divisor vanishes.
        if (!(x > left[0] + 0.5f * ssx && x < right[0] - 0.5f * ssx)) continue;
        const float t = (x - left[0]) / span;
        u = std::max(u, dir * (y + off - (ly + t * (ry - ly))) / (4 * t * (1 - t)));
      }
    };
    if (const auto* r = score_reader::notation::reading_of(m.music)) {
      heads_of(r->heads);
      heads_of(r->held_heads);
    }
  }
  // A quarter of the span, held between 0.6 and 2 staff spaces, or a tenth of a space past the
  // heads if that is more, and 6 spaces at most. With ss = 10, a span of 20 ssx gives 20; u = 20
  // raises that to 21.
  const float h = std::min(6 * ss, std::max(ss * std::clamp(span / ssx / 4, 0.6f, 2.0f), u + 0.1f * ss));
  std::vector<Segment> outer, inner;
  auto arc = [&](float height, std::vector<Segment>& out) {
    std::array<float, 2> prev{};
    for (int i = 0; i <= 16; ++i) {
      const float t = float(i) / 16;
      const std::array<float, 2> q{left[0] + t * span, ly + t * (ry - ly) + 4 * t * (1 - t) * dir * height};
      if (i > 0) out.push_back({prev[0], prev[1], q[0], q[1]});
      prev = q;
    }
  };
  arc(h, outer);
  arc(h - 0.1f * ss, inner);
  ScorePatch p;
  p.patch_id = id;
  p.page_index = static_cast<uint16_t>(bar.page);
  p.measure_index = bar.measure;
  p.bar_number = bar.bar_number;
  // The outer arc's 16 segments have to come first and from left to right: page_slurs reads the
  // ends and the middle from entries 0, 7 and 15.
  p.redraw = outer;
  p.redraw.insert(p.redraw.end(), inner.begin(), inner.end());
  float lo = std::numeric_limits<float>::max(), hi = -lo;
  for (const Segment& s : p.redraw) {
    lo = std::min({lo, s[1], s[3]});
    hi = std::max({hi, s[1], s[3]});
  }
  p.bounding_box = {left[0], lo, span, hi - lo};
  p.glyph_origin = {left[0], ly};
  p.operation = score_patch::InsertSlur{};
  p.glyph_type = score_patch::Slur{};
  p.staff_space = ss;
  p.staff_top = staff.top;
  return p;
}

// Reads back from each slur's drawn arc the two heads it joins, undoing the offset of build_slur.
// Patches with fewer than 16 segments, or whose page or bar does not exist, are skipped.
std::vector<HeardSlur> page_slurs(const Pages& pages, const std::vector<ScorePatch>& patches) {
  std::vector<HeardSlur> out;
  for (const ScorePatch& p : patches) {
    if (!std::holds_alternative<score_patch::InsertSlur>(p.operation) || p.redraw.size() < 16) continue;
    if (p.page_index >= pages.size() || !p.measure_index) continue;
    const PageNotation& page = pages[p.page_index];
    if (*p.measure_index >= page.measures.size()) continue;
    // Segment 7 ends at t = 8/16, the arc's middle; whether that lies above or below the ends'
    // mean height tells the side the slur is on.
    const Segment &s0 = p.redraw[0], &s7 = p.redraw[7], &s15 = p.redraw[15];
    const float mid = (s0[1] + s15[3]) / 2;
    // For a slur above with a staff space of 10 this is -7, so an end drawn at 93 gives back the
    // head at 100.
    const float c = (s7[3] < mid ? -0.7f : 0.7f) * p.staff_space;
    out.push_back({p.page_index,
                   static_cast<std::size_t>(page.measures[*p.measure_index].staff),
                   {s0[0], s0[1] - c},
                   {s15[2], s15[3] - c}});
  }
  return out;
}

}  // namespace slur

// The notes inserted by patches, each on the staff of the measure its patch names. A patch lacking
// a head, or a page or measure that exists, is passed over.
std::vector<mx::AddedNote> added_notes(const Pages& pages, const std::vector<ScorePatch>& patches) {
  std::vector<mx::AddedNote> out;
  for (const ScorePatch& p : patches) {
    const auto* op = std::get_if<score_patch::InsertNote>(&p.operation);
    if (!op || p.page_index >= pages.size() || !p.measure_index || !p.head_center) continue;
    const PageNotation& page = pages[p.page_index];
    if (*p.measure_index >= page.measures.size()) continue;
    const auto& m = page.measures[*p.measure_index];
    mx::AddedNote a;
    a.page = p.page_index;
    a.staff = static_cast<std::size_t>(m.staff);
    a.onset = reduced(op->onset);
    a.length = reduced(op->dur);
    a.x = (*p.head_center)[0];
    a.y = (*p.head_center)[1];
    a.bar_x = m.x0;
    a.midi = op->midi;
    out.push_back(a);
  }
  return out;
}

// At most one edit for a patch, in the patches' order, addressed by the place the head was read
// at. Inserted notes are left to added_notes, so they are not handled twice.
std::vector<mx::PitchEdit> pitch_edits(const Pages& pages, const std::vector<ScorePatch>& patches) {
  std::vector<mx::PitchEdit> out;
  for (const ScorePatch& p : patches) {
    if (p.page_index >= pages.size() || !p.head_center) continue;
    if (std::holds_alternative<score_patch::InsertNote>(p.operation) ||
        std::holds_alternative<score_patch::InsertRest>(p.operation))
      continue;
    const PageNotation& page = pages[p.page_index];
    mx::PitchEdit e;
    e.page = p.page_index;
    e.x = (*p.head_center)[0];
    e.y = (*p.head_center)[1];
    // The operation is asked before the glyph, since a length patch also bears a notehead glyph.
    if (const auto* len = std::get_if<score_patch::SetLength>(&p.operation)) {
      e.length = reduced(len->dur);
    } else if (std::holds_alternative<score_patch::WhiteoutErase>(p.operation) && is_head_glyph(p.glyph_type)) {
      e.remove = true;
      e.semitones = p.pitch_offset_semitones;
    } else if (is_accidental_glyph(p.glyph_type) &&
               (std::holds_alternative<score_patch::WhiteoutErase>(p.operation) ||
                std::holds_alternative<score_patch::ReplaceAccidental>(p.operation))) {
      // A changed accidental holds for the later notes of the same line or space to the bar's end.
      e = score_reader::patch_engine::carried_edit(page, p.page_index, p.pitch_offset_semitones, e.x, e.y);
    } else {
      // A moved head, another glyph replaced or erased, a fingering: the pitch offset; a head
      // drawn at another height stands there from now on (in playback, the dial and the re-read).
      e.semitones = p.pitch_offset_semitones;
      // The same threshold as in redrawn_lines, so a head counts as moved in the reading just when
      // its stem is redrawn for it.
      if (std::holds_alternative<score_patch::ReplaceNotehead>(p.operation) &&
          std::fabs(p.glyph_origin[1] - e.y) > 0.000001f)
        e.moved_to = p.glyph_origin[1];
    }
    out.push_back(e);
  }
  return out;
}

mx::ManualEdits page_fixes(const Pages& pages, const std::vector<ScorePatch>& patches) {
  mx::ManualEdits edits;
  edits.pitch_edits = pitch_edits(pages, patches);
  edits.added_notes = added_notes(pages, patches);
  return edits;
}

// The bars that the edits leave different from their reading, with their music as it then stands.
// Bars without a reading can be among them, which fixed_reading relies on sorting out itself.
std::vector<FixedBar> fixed_bars(const Pages& pages, const mx::ManualEdits& edits) {
  std::vector<FixedBar> out;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const PageNotation& page = pages[i];
    for (std::size_t j = 0; j < page.measures.size(); ++j) {
      auto left = mx::as_left(pages, i, j, edits);
      if (!left) continue;
      const auto& m = page.measures[j];
      if (const auto* read = score_reader::notation::reading_of(m.music); read && *read == *left) continue;
      FixedBar bar{i, j, std::move(*left), {}};
      // Heads the user moved to another line or space.
      for (const mx::PitchEdit& e : edits.pitch_edits) {
        if (e.page != i || !e.moved_to) continue;
        for (auto& head : bar.music.heads)
          if (std::fabs(head.first - e.x) < 1e-4f && std::fabs(head.second - e.y) < 1e-4f) {
            head.second = *e.moved_to;
            // The new place first, then the place the head was read at.
            bar.pitch_moves.push_back({head.first, *e.moved_to, e.x, e.y});
          }
      }
      // The written steps read again from where the heads now stand.
      if (m.staff < page.staves.size() && bar.music.heads.size() == bar.music.notes.size())
        if (const auto frame = score_reader::patch_engine::pitch_frame(page, j)) {
          const auto& st = page.staves[m.staff];
          // Half a staff space, the distance between neighbouring steps: a quarter of the staff's
          // height, halved.
          const float h = (st.bottom - st.top) * 0.25f * 0.5f;
          if (h > 0) {
            // Rebuilt only when heads and notes match in number, one step for each head. On a
            // staff from 100 to 140 h is 5, so a head at 110 is 2 steps under the top line's.
            bar.music.written.steps.clear();
            for (const auto& head : bar.music.heads)
              bar.music.written.steps.push_back(frame->top - int32_t(std::lround((head.second - st.top) / h)));
          }
        }
      out.push_back(std::move(bar));
    }
  }
  return out;
}

// Replaces only bars that had a reading; the others keep their state in the copy. The edits are
// worked out from the untouched pages, so no bar sees another's replacement.
Pages fixed_reading(const Pages& pages, const std::vector<ScorePatch>& patches) {
  Pages out = pages;
  for (FixedBar& bar : fixed_bars(pages, page_fixes(pages, patches)))
    if (score_reader::notation::reading_of(pages[bar.page].measures[bar.measure].music))
      out[bar.page].measures[bar.measure].music = score_reader::notation::Ok{std::move(bar.music)};
  return out;
}

fl::PdfPatch pdf_patch(const ScorePatch& p) {
  fl::PdfPatch d;
  d.page = p.page_index;
  // The staff's five lines from its top: 100, 110 and so on to 140 for a top of 100 and a space of
  // 10.
  for (int k = 0; k < 5; ++k) d.staff_lines.push_back(p.staff_top + float(k) * p.staff_space);
  d.strokes = p.redraw;
  d.at = {p.glyph_origin[0], p.glyph_origin[1]};
  if (p.mask) d.whiteout = fl::Rect{p.mask->x, p.mask->y, p.mask->x + p.mask->width, p.mask->y + p.mask->height};
  const auto code = score_patch::smufl(p.glyph_type);
  // An erasing patch names the glyph it removes, which must not be drawn again.
  d.glyph = std::holds_alternative<score_patch::WhiteoutErase>(p.operation) || !code ? fl::kNoGlyph : uint32_t(*code);
  d.space = p.staff_space;
  return d;
}

// Returns the file with the patches drawn in and, if it carried a reading, with that reading
// corrected.
base::Result<std::vector<uint8_t>> flatten_patches(std::span<const uint8_t> bytes,
                                                   const std::vector<ScorePatch>& patches) {
  auto source = score_reader::pdf::ScorePdf::load(bytes);
  // A stored patch of a page the file does not have is left out, as every reader of patches does.
  const std::size_t pages = source ? source->page_count() : std::numeric_limits<std::size_t>::max();
  std::vector<fl::PdfPatch> drawn;
  std::vector<ScorePatch> kept;
  for (const ScorePatch& p : patches) {
    if (p.page_index >= pages) continue;
    kept.push_back(p);
    // A new length changes nothing on the page, so it is not drawn, but it stays in kept for the
    // reading.
    if (!std::holds_alternative<score_patch::SetLength>(p.operation)) drawn.push_back(pdf_patch(p));
  }
  // With nothing to draw the bytes go back as they came, also when the file could not be opened.
  if (drawn.empty()) return std::vector<uint8_t>(bytes.begin(), bytes.end());
  // The drawer's own message when the file cannot be opened.
  if (!source) return fl::apply_patches(bytes, drawn);
  // The reading the file carries is read before the drawing changes the pages it was printed from.
  auto reading = score_reader::pdf::embedded_reading(*source);
  // Gives the opened file away; source must not be used after this.
  auto out = fl::apply_patches(std::move(*source), drawn);
  // A failed drawing is passed on as its error, and a file that carried no reading is returned
  // without one.
  if (!out || !reading) return out;
  return score_reader::pdf::carry_reading(*out, fixed_reading(*reading, kept));
}

}  // namespace shared::score_patch_engine
