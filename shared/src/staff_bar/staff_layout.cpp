/*
 * Turns a staff bar into strokes, glyphs, event columns and grips, and derives its frame and hit
 * tests from that same result. A bar outside the limits is first replaced by its sanitized copy,
 * so the drawing helpers can count on heads in strictly rising steps. The clef and time signature
 * are placed first, the remaining width is shared among the events, and each event then goes to
 * the rest or the note drawer. Sizes are multiples of the staff space s.
 */
#include "shared/src/staff_bar/staff_layout.hpp"

#include <algorithm>
#include <cmath>

#include "shared/src/staff_bar/staff_pitch.hpp"

namespace shared::staff_bar::layout {

namespace {

using metronome::NoteValue;

// Encodes one code point as UTF-8. The music-font characters used here take the three-byte branch,
// which the digit count in the time signature relies on.
std::string ch(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Step 4 is the middle line and each step is half a space: with s = 6, step 0 lies at y = 12 and
// step 8 at -12.
float step_y(int step, float s) { return static_cast<float>(4 - step) * s / 2; }

bool has_accidental(const StaffEvent& e) {
  return std::any_of(e.heads.begin(), e.heads.end(),
                     [](const StaffHead& h) { return h.accidental != StaffAccidental::None; });
}

bool has_second(const StaffEvent& e) {
  for (std::size_t j = 1; j < e.heads.size(); ++j)
    if (std::abs(e.heads[j].step - e.heads[j - 1].step) == 1) return true;
  return false;
}

float head_width(NoteValue v, float s) { return (v == NoteValue::Whole ? 1.688f : 1.18f) * s; }

// The stem list may be shorter than the event list; events past its end count as Auto.
Stem stored_stem(const StaffBarData& bar, std::size_t i) { return i < bar.stems.size() ? bar.stems[i] : Stem::Auto; }

// Measures in spaces, except offset, which counts half spaces downwards from the middle line: 2
// for treble gives y = s, the line of step 2.
struct ClefFacts {
  char32_t glyph;
  float offset, width, descent, height;
};

ClefFacts clef_facts(Clef c) {
  switch (c) {
    case Clef::Treble: return {0xE050, 2, 2.684f, 2.632f, 7.024f};
    case Clef::Bass: return {0xE062, -2, 2.756f, 2.54f, 3.588f};
    case Clef::Alto: return {0xE05C, 0, 2.796f, 2.024f, 4.048f};
    case Clef::Tenor: return {0xE05C, -2, 2.796f, 2.024f, 4.048f};
    case Clef::None: break;
  }
  return {0, 0, 0, 0, 0};
}

void rest_glyph(StaffLayout& out, std::size_t i, const StaffEvent& e, float hx, float s) {
  struct R {
    char32_t c;
    float y;
    bool top;
    float h;
  };
  // Indexed by the numeric value of NoteValue, so the rows must stay in its order. y and h are in
  // spaces.
  static constexpr R kRests[] = {{0xE4E3, -1.036f, true, 0.576f}, {0xE4E4, 0.008f, false, 0.576f},
                                 {0xE4E5, 1.5f, false, 2.992f},   {0xE4E6, 1.004f, false, 1.7f},
                                 {0xE4E7, 2.0f, false, 2.716f},   {0xE4E8, 2.0f, false, 3.72f},
                                 {0xE4E9, 3.0f, false, 4.72f}};
  const R& r = kRests[static_cast<std::size_t>(e.value)];
  out.glyphs.push_back({i, std::nullopt, ch(r.c), hx, r.y * s, 4 * s, r.h * s, r.top, GlyphRole::Rest});
  if (e.dotted)
    out.glyphs.push_back(
        {i, std::nullopt, ch(0xE1E7), hx + 1.2f * s, -0.3f * s, 4 * s, 0.4f * s, false, GlyphRole::Dot});
}

// Needs at least one head, sorted by step: the front, the back and the extremes of xs are read
// without a check. Events without heads go to rest_glyph instead.
void note_glyphs(StaffLayout& out, std::size_t i, const StaffEvent& e, Stem stem, float hx, float s) {
  const float hw = head_width(e.value, s);
  const bool up = stem_up(e, stem);
  const std::size_t n = e.heads.size();
  // Heads one step apart would overlap, so every second one in such a run moves across the stem.
  // The walk starts at the lowest head for an up stem and at the highest for a down stem: steps 4,
  // 5, 6, 7 move 5 and 7 going up, 6 and 4 going down.
  std::vector<bool> displaced(n, false);
  if (up) {
    for (std::size_t j = 1; j < n; ++j) displaced[j] = e.heads[j].step == e.heads[j - 1].step + 1 && !displaced[j - 1];
  } else {
    for (std::size_t j = n - 1; j-- > 0;)
      displaced[j] = e.heads[j].step == e.heads[j + 1].step - 1 && !displaced[j + 1];
  }
  std::vector<float> xs(n, hx);
  for (std::size_t j = 0; j < n; ++j)
    if (displaced[j]) xs[j] = up ? hx + (hw - 0.12f * s) : hx - (hw - 0.12f * s);
  const float min_x = *std::min_element(xs.begin(), xs.end());
  const float max_x = *std::max_element(xs.begin(), xs.end());

  std::vector<std::int8_t> ledgers;
  for (const StaffHead& h : e.heads)
    for (std::int8_t l : pitch::ledger_steps(h.step)) ledgers.push_back(l);
  // Heads can ask for the same ledger line, as steps -4 and -2 both do for -2. Since unique drops
  // only neighbouring duplicates, the sort must come first.
  std::sort(ledgers.begin(), ledgers.end());
  ledgers.erase(std::unique(ledgers.begin(), ledgers.end()), ledgers.end());
  for (std::int8_t l : ledgers) {
    const float y = step_y(l, s);
    out.marks.push_back(
        {i, {min_x - hw / 2 - 0.4f * s, y}, {max_x + hw / 2 + 0.4f * s, y}, 0.16f * s, LineRole::Ledger});
  }

  const char32_t head_char = e.value == NoteValue::Whole ? 0xE0A2 : e.value == NoteValue::Half ? 0xE0A3 : 0xE0A4;
  for (std::size_t j = 0; j < n; ++j)
    out.glyphs.push_back(
        {i, j, ch(head_char), xs[j], step_y(e.heads[j].step, s) + 0.5f * s, 4 * s, s, false, GlyphRole::Head});

  if (e.value != NoteValue::Whole) {
    const float len = e.value == NoteValue::ThirtySecond ? 4.25f : e.value == NoteValue::SixtyFourth ? 5.0f : 3.5f;
    const float y_lo = step_y(e.heads.front().step, s);
    const float y_hi = step_y(e.heads.back().step, s);
    float x, from, end;
    if (up) {
      x = hx + hw / 2 - 0.06f * s;
      from = y_lo - 0.168f * s;
      end = y_hi - len * s;
      // A stem that would stop short of the middle line is lengthened to it: a quarter on step -4
      // would end at 0.5s and is drawn to 0.
      if (end > 0) end = 0;
    } else {
      x = hx - hw / 2 + 0.06f * s;
      from = y_hi + 0.168f * s;
      end = y_lo + len * s;
      if (end < 0) end = 0;
    }
    out.marks.push_back({i, {x, from}, {x, end}, 0.12f * s, LineRole::Stem});
    // Counts from 0 at the eighth; longer values come out negative and get no flag. Each value has
    // two adjacent characters, up then down, so an eighth with its stem down uses 0xE241.
    const int flag = static_cast<int>(e.value) - static_cast<int>(NoteValue::Eighth);
    if (flag >= 0) {
      const char32_t c = 0xE240 + static_cast<char32_t>(2 * flag + (up ? 0 : 1));
      const float h = flag <= 1 ? (up ? 3.28f : 3.29f) : flag == 2 ? 3.9f : 4.6f;
      out.glyphs.push_back({i, std::nullopt, ch(c), x - 0.06f * s + 0.55f * s, end, 4 * s, h * s, up, GlyphRole::Flag});
    }
  }

  struct Placed {
    int column;
    int step;
  };
  std::vector<Placed> placed;
  // Works from the top head down and gives each accidental the column nearest the heads where none
  // already placed is less than 6 steps away. Accidentals on steps 10, 5 and 4 take columns 0, 1
  // and 0, as 10 and 4 are exactly 6 apart.
  for (std::size_t j = n; j-- > 0;) {
    const StaffHead& h = e.heads[j];
    if (h.accidental == StaffAccidental::None) continue;
    int c = 0;
    for (;; ++c) {
      const bool clash = std::any_of(placed.begin(), placed.end(),
                                     [&](const Placed& p) { return p.column == c && std::abs(p.step - h.step) < 6; });
      if (!clash) break;
    }
    placed.push_back({c, h.step});
    char32_t g;
    float w, ht, d;
    switch (h.accidental) {
      case StaffAccidental::Sharp: g = 0xE262, w = 0.996f, ht = 2.792f, d = 1.392f; break;
      case StaffAccidental::Flat: g = 0xE260, w = 0.904f, ht = 2.456f, d = 0.7f; break;
      default: g = 0xE261, w = 0.672f, ht = 2.704f, d = 1.34f; break;
    }
    out.glyphs.push_back({i, j, ch(g), min_x - hw / 2 - 0.25f * s - w * s / 2 - static_cast<float>(c) * 1.1f * s,
                          step_y(h.step, s) + d * s, 4 * s, ht * s, false, GlyphRole::Accidental});
  }

  if (e.dotted) {
    std::vector<int> dots;
    for (const StaffHead& h : e.heads) {
      // Setting the lowest bit lifts a dot from a line into the space above, 4 to 5, and leaves
      // odd steps alone. Heads on 4 and 5 thus share one dot, and comparing with the last entry is
      // enough because the steps rise.
      const int d = h.step | 1;
      if (dots.empty() || dots.back() != d) dots.push_back(d);
    }
    for (int d : dots)
      out.glyphs.push_back({i, std::nullopt, ch(0xE1E7), max_x + hw / 2 + 0.65f * s, step_y(d, s) + 0.2f * s, 4 * s,
                            0.4f * s, false, GlyphRole::Dot});
  }
}

// Tests what the layout code relies on. Requiring each step to be above the one before covers both
// the sorting and the ban on two heads on one step.
bool breaks_limits(const StaffBarData& bar) {
  if (bar.events.size() > kMaxEvents || bar.stems.size() > bar.events.size()) return true;
  if (bar.time && !bar.time->valid()) return true;
  for (const StaffEvent& e : bar.events) {
    if (e.heads.size() > kMaxHeads) return true;
    for (std::size_t j = 0; j < e.heads.size(); ++j) {
      if (e.heads[j].step < kLowestStep || e.heads[j].step > kHighestStep) return true;
      if (j > 0 && e.heads[j].step <= e.heads[j - 1].step) return true;
    }
  }
  return false;
}

StaffLayout layout_within_limits(const StaffBarData& bar) {
  const float s = bar.space;
  const float L = bar.length;
  StaffLayout out;
  for (int i = 0; i < 5; ++i) {
    const float y = static_cast<float>(i - 2) * s;
    out.staff_lines.push_back({std::nullopt, {0, y}, {L, y}, 0.13f * s, LineRole::Staff});
  }
  float x = 0;
  bool header = false;
  if (bar.clef != Clef::None) {
    const ClefFacts f = clef_facts(bar.clef);
    out.glyphs.push_back({std::nullopt, std::nullopt, ch(f.glyph), 0.5f * s + f.width * s / 2,
                          f.descent * s + f.offset * s / 2, 4 * s, f.height * s, false, GlyphRole::Clef});
    x = 0.5f * s + (f.width + 0.8f) * s;
    header = true;
  }
  const bool timed = bar.time && bar.time->valid();
  if (timed) {
    const std::string num = digits(bar.time->num), den = digits(bar.time->den);
    const float d = static_cast<float>(std::max(num.size(), den.size()) / 3);  // three bytes a character
    const float cx = x + 1.8f * d * s / 2;
    // The numerator stands on the middle line and the denominator on the bottom line, sharing one
    // centre. For 12/8, d is 2, so the digits take 3.6 spaces and a gap of 0.8 follows.
    out.glyphs.push_back({std::nullopt, std::nullopt, num, cx, 0, 4 * s, 2 * s, false, GlyphRole::TimeDigits});
    out.glyphs.push_back({std::nullopt, std::nullopt, den, cx, 2 * s, 4 * s, 2 * s, false, GlyphRole::TimeDigits});
    x += (1.8f * d + 0.8f) * s;
    header = true;
  }
  if (!header) x = 0.8f * s;
  out.header_end = x;

  const auto starts = pitch::bar_starts(bar);
  std::vector<float> natural;
  float total = 0;
  for (const StaffEvent& e : bar.events) {
    // The square root keeps short values from shrinking in proportion to their length: a quarter
    // of 3360 ticks gets 3.0 spaces, an eighth about 2.59.
    float w = 1.6f + 1.4f * std::sqrt(static_cast<float>(ticks(e.value, e.dotted)) / 3360.0f);
    if (has_accidental(e)) w += 1.3f;
    if (e.dotted) w += 0.8f;
    if (has_second(e)) w += 1.18f;
    natural.push_back(w);
    total += w;
  }
  // Scales the natural widths to the room left after the header, the end margin and 1.2 spaces per
  // inner bar line. With s = 6, length 180, no header and four quarters, 170.4 points are free for
  // 72, so 2.37 is capped at 2. With no room left k is 0 and the columns have no width; with no
  // events it stays 1 and the division is skipped.
  float k = 1;
  if (s * total > 0) {
    float a = std::max(0.0f, L - 0.8f * s - out.header_end);
    a = std::max(0.0f, a - 1.2f * s * static_cast<float>(starts.size()));
    k = std::min(a / (s * total), 2.0f);
  }
  std::size_t next_start = 0;
  for (std::size_t i = 0; i < bar.events.size(); ++i) {
    const StaffEvent& e = bar.events[i];
    if (next_start < starts.size() && starts[next_start] == i) {
      ++next_start;
      out.marks.push_back({std::nullopt, {x + 0.6f * s, -2 * s}, {x + 0.6f * s, 2 * s}, 0.16f * s, LineRole::Barline});
      x += 1.2f * s;
    }
    // Squeezed columns pull the head in with them, while stretched ones keep its normal distance
    // and put the extra room to its right. An accidental needs the larger lead because it is drawn
    // left of the head.
    const float hx = x + std::min(k, 1.0f) * s * (has_accidental(e) ? 2.2f : 0.9f);
    const float end = x + k * s * natural[i];
    out.columns.push_back({hx, x, end});
    if (e.heads.empty())
      rest_glyph(out, i, e, hx, s);
    else
      note_glyphs(out, i, e, stored_stem(bar, i), hx, s);
    x = end;
  }
  // Set in by half the stroke width, so the outer edge falls on the bar's length.
  out.marks.push_back({std::nullopt, {L - 0.08f * s, -2 * s}, {L - 0.08f * s, 2 * s}, 0.16f * s, LineRole::Barline});
  // The radius stays at 4 points or more, so grips on a small staff remain large enough to hit.
  // hit_in reads the grips by their position in this array.
  const float r = std::max(1.1f * s, 4.0f);
  out.grip_radius = r;
  out.grips = {Vec2{-(0.6f * s + r), 0}, Vec2{L + 0.6f * s + r, 0}, Vec2{L, -4 * s}, Vec2{r, -5 * s - r}};
  return out;
}

std::array<float, 4> bounds_of(const StaffBarData& bar, const StaffLayout& l) {
  const float s = bar.space;
  std::array<float, 4> b = {0, -2 * s, bar.length, 2 * s};
  auto add = [&](float x, float y) {
    b[0] = std::min(b[0], x), b[1] = std::min(b[1], y), b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
  };
  for (const auto& m : l.marks) add(m.from[0], m.from[1]), add(m.to[0], m.to[1]);
  for (const auto& g : l.glyphs) {
    const float top = g.top_anchored ? g.y : g.y - g.height;
    const float bottom = g.top_anchored ? g.y + g.height : g.y;
    // The layout stores no ink widths, so 1.5 spaces on either side of the anchor are used
    // instead.
    add(g.x - 1.5f * s, top);
    add(g.x + 1.5f * s, bottom);
  }
  return b;
}

std::optional<StaffPart> hit_in(const StaffBarData& bar, const StaffLayout& l, bool with_grips, Vec2 p, float t) {
  if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return std::nullopt;
  const float s = bar.space;
  if (with_grips) {
    const std::pair<std::size_t, StaffPartKind> order[] = {
        {3, StaffPartKind::Play}, {0, StaffPartKind::Move}, {1, StaffPartKind::Length}, {2, StaffPartKind::Scale}};
    for (const auto& [g, kind] : order)
      if (std::hypot(p[0] - l.grips[g][0], p[1] - l.grips[g][1]) <= t + l.grip_radius) return StaffPart{kind};
  }
  const float q = std::round(-p[1] / std::max(s / 2, 0.01f));
  // Snaps to the nearest step: with s = 6, y = -7 gives round(2.33) = 2, hence step 6. Clamping
  // before the cast keeps a distant point within the range of int.
  const int m = static_cast<int>(std::clamp(4.0f + q, -6.0f, 14.0f));
  // For a bar that breaks the limits, the layout's indices refer to the sanitized copy, so the
  // lookups below must use one too.
  const bool sane = !breaks_limits(bar);
  const StaffBarData* b = &bar;
  StaffBarData tidied;
  if (!sane) {
    tidied = bar.sanitized();
    b = &tidied;
  }
  for (const auto& g : l.glyphs) {
    if (g.kind != GlyphRole::Head || !g.event || !g.head) continue;
    const StaffEvent& e = b->events[*g.event];
    // The step must match exactly, so t widens the reach only sideways and heads on neighbouring
    // steps stay distinct.
    if (e.heads[*g.head].step != m) continue;
    if (std::fabs(g.x - p[0]) <= t + head_width(e.value, s) / 2)
      return StaffPart{StaffPartKind::Head, *g.event, *g.head};
  }
  if (std::fabs(p[1]) <= t + 2 * s) {
    for (std::size_t i = 0; i < b->events.size() && i < l.columns.size(); ++i)
      if (b->events[i].heads.empty() && std::fabs(l.columns[i].head_x - p[0]) <= t + 0.8f * s)
        return StaffPart{StaffPartKind::Rest, i};
  }
  if (p[0] >= -t && p[0] <= bar.length + t && std::fabs(p[1]) <= 5.5f * s + t) {
    // Counting the heads left of the point gives the insertion index: 0 before the first head, the
    // number of events after the last.
    std::size_t index = 0;
    for (const auto& c : l.columns)
      if (c.head_x < p[0]) ++index;
    StaffPart part{StaffPartKind::Slot};
    part.step = static_cast<std::int8_t>(m);
    part.index = index;
    return part;
  }
  return std::nullopt;
}

}  // namespace

bool stem_up(const StaffEvent& event, Stem stem) {
  if (stem == Stem::Up) return true;
  if (stem == Stem::Down) return false;
  if (event.heads.empty()) return false;
  if (event.heads.size() == 1) return event.heads[0].step < 4;
  // Takes the true extremes, so the answer does not depend on sorted heads. Steps 2 and 6 add up
  // to 8, which turns the stem down.
  int lo = event.heads[0].step, hi = lo;
  for (const StaffHead& h : event.heads) lo = std::min<int>(lo, h.step), hi = std::max<int>(hi, h.step);
  return lo + hi < 8;
}

std::string digits(std::uint8_t n) {
  std::string out;
  for (char c : std::to_string(n)) out += ch(0xE080 + static_cast<char32_t>(c - '0'));
  return out;
}

StaffLayout layout(const StaffBarData& bar) {
  if (breaks_limits(bar)) return layout_within_limits(bar.sanitized());
  return layout_within_limits(bar);
}

std::array<float, 4> bounds(const StaffBarData& bar) { return bounds_of(bar, layout(bar)); }

std::optional<StaffPart> hit(const StaffBarData& bar, bool with_grips, Vec2 point, float t) {
  return hit_in(bar, layout(bar), with_grips, point, t);
}

}  // namespace shared::staff_bar::layout
