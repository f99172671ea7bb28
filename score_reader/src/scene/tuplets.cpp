// Tuplet numbers: which numbers of a page are tuplet numbers, and the beam or bracket that ties
// each one to the notes it covers.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/scene/text.hpp"

namespace score_reader::page {

namespace tuplets {

namespace {

// The limit of 255 lets the result fit the uint8_t fields of Label.
std::optional<unsigned> side(std::string_view s) {
  auto v = scene_text::decimal(s, 255, true);
  if (!v) return std::nullopt;
  return unsigned(*v);
}

}  // namespace

// Splits at the first colon; without one, npos makes the first substr take the whole text. A bare
// 3 becomes 3:2, a bare 5 or 6 stands in the time of 4, and a bare 7 keeps only its count with
// known false. A count under 2, an empty side as in "3:", a zero second side and a leading 0 are
// refused.
std::optional<Label> tuplet_label(std::string_view text) {
  if (!text.empty() && text.front() == '0') return std::nullopt;
  const auto colon = text.find(':');
  auto a = side(text.substr(0, colon));
  if (!a || *a < 2) return std::nullopt;
  if (colon != std::string_view::npos) {
    auto b = side(text.substr(colon + 1));
    if (!b || *b == 0) return std::nullopt;
    return Label{uint8_t(*a), true, uint8_t(*b)};
  }
  if (*a == 3) return Label{3, true, 2};
  if (*a == 5 || *a == 6) return Label{uint8_t(*a), true, 4};
  return Label{uint8_t(*a), false, 0};
}

}  // namespace tuplets

namespace {

using symbols::SymbolKind;
using tuplets::Candidate;

// Height at x on the line through two points, extended past them when x lies outside. A line with
// almost no width would divide by nearly zero, so its mean height is used.
float line_y(float x0, float y0, float x1, float y1, float x) {
  return std::fabs(x1 - x0) < 0.001f ? (y0 + y1) / 2 : y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}
float yb(const Beam& b, float x) { return line_y(b.x0, b.y0, b.x1, b.y1, x); }

// What a bracket search found, in points. The searches in tuplet_at fill it from hooks, curves,
// ticks or the notes themselves, and with_bracket turns it into a tuplet.
struct Bracket {
  float from, to;
  // The notes lie below the number; this becomes the tuplet's `above`.
  bool down;
  // The y the bracket extends to on the notes' side, from which their staff is sought.
  float reach;
};

}  // namespace

// Collects candidate numbers from the text tokens and from the digit marks of the music font, then
// lets tuplet_at decide. Candidates it cannot tie to notes are dropped.
std::vector<Tuplet> PageScene::read_tuplets() const {
  const float h = page_size.second;
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    const bool digits =
        !t.text.empty() && std::all_of(t.text.begin(), t.text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // A lone 2 or 4 is a fingering far more often than a tuplet, unless it is set in italics, as
    // engravers set the duplets and quadruplets of compound meters.
    const bool even = t.text == "2" || t.text == "4";
    const bool qualifies =
        (digits && t.text != "1" && (!even || t.italic)) || t.text.find(':') != std::string::npos;
    if (!qualifies) continue;
    auto label = tuplets::tuplet_label(t.text);
    if (!label) continue;
    // A bare 2 or 4 stands in the time of 3, as for the digits of a music font below.
    if (even) *label = tuplets::Label{label->actual, true, 3};
    Candidate c;
    c.token = i;
    if (t.glyph) c.glyphs.push_back(*t.glyph);
    c.bbox = {t.x0, t.top, t.x1, t.bottom};
    c.at = {(t.x0 + t.x1) / 2, (t.top + t.bottom) / 2};
    c.known = label->known;
    c.normal = label->normal;
    c.actual = label->actual;
    c.italic = t.italic;
    candidates.push_back(std::move(c));
  }
  // The digit and colon marks with their glyphs, by the glyph's x.
  std::vector<std::pair<std::size_t, symbols::Symbol>> digits;
  for (const Mark& m : marks)
    if (m.symbol.is(SymbolKind::TupletDigit) || m.symbol.is(SymbolKind::TupletColon))
      digits.emplace_back(m.glyph, m.symbol);
  std::stable_sort(digits.begin(), digits.end(), [&](const auto& a, const auto& b) {
    return layout::total_less(prims->glyphs[a.first].x, prims->glyphs[b.first].x);
  });
  std::vector<bool> grouped(digits.size(), false);
  // With the digits sorted by x, a group grows rightwards from its last glyph, so a 1 and a 2 set
  // close together read as "12" and are not tried again one by one. At a glyph size of 20, the
  // next must begin less than 6 points after the last and stand within 4 points of its height.
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (grouped[k]) continue;
    grouped[k] = true;
    std::vector<std::size_t> group{digits[k].first};
    auto char_of = [](symbols::Symbol sym) {
      return sym.is(SymbolKind::TupletColon) ? ':' : char('0' + sym.digit_value());
    };
    std::string text(1, char_of(digits[k].second));
    for (std::size_t j = k + 1; j < digits.size(); ++j) {
      if (grouped[j]) continue;
      const Box last = glyph_box(group.back()), next = glyph_box(digits[j].first);
      const float s = h * prims->glyphs[group.back()].size;
      if (next.left - last.right < 0.3f * s && std::fabs(next.y - last.y) < 0.2f * s) {
        grouped[j] = true;
        group.push_back(digits[j].first);
        text += char_of(digits[j].second);
      }
    }
    auto label = tuplets::tuplet_label(text);
    if (!label) continue;
    const Box first = glyph_box(group.front()), last = glyph_box(group.back());
    const float s = h * prims->glyphs[group.front()].size;
    Candidate c;
    c.glyphs = group;
    // The glyph's y is taken as the digit's bottom and half its size as its height: size 20 at y
    // 100 gives a box from 90 to 100 with its middle at 95.
    c.bbox = {first.left, first.y - 0.5f * s, last.right, first.y};
    c.at = {(first.left + last.right) / 2, first.y - 0.25f * s};
    c.actual = label->actual;
    // A lone 2 or 4 from the music font needs no italics and stands in the time of 3. For a 7,
    // known stays false, so the 3 put into normal says nothing.
    c.known = label->known || label->actual == 2 || label->actual == 4;
    c.normal = label->known ? label->normal : 3;
    candidates.push_back(std::move(c));
  }
  std::vector<Tuplet> out;
  for (const auto& c : candidates)
    if (auto t = tuplet_at(c)) out.push_back(std::move(*t));
  return out;
}

// Tries a number given only by its value and its box in points. It has no token, glyphs or
// italics, so the branches of tuplet_at that need them are passed over.
std::optional<Tuplet> PageScene::tuplet_for_shape(uint8_t number, const Rect& box) const {
  auto label = tuplets::tuplet_label(std::to_string(number));
  if (!label) return std::nullopt;
  Candidate c;
  c.bbox = box;
  c.at = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  c.known = label->known;
  c.normal = label->normal;
  c.actual = label->actual;
  return tuplet_at(c);
}

// Follows the stems from the beam to their far ends and looks for a staff there. If they agree on
// one, that is the answer; if they differ, find none, or there are no stems, the staff near the
// middle of the beam is used. `tolerance` also serves as the staff space for stems_under.
std::optional<std::size_t> PageScene::heads_staff(const Beam& beam, float y, float tolerance) const {
  const auto stems = stems_under(beam, std::nullopt, y, tolerance);
  // The outer optional says whether a stem was looked at, the inner one whether it found a staff.
  // With a single level, a first stem without a staff would look like no stem yet.
  std::optional<std::optional<std::size_t>> common;
  bool same = true;
  for (float x : stems) {
    std::optional<std::size_t> staff;
    const float by = yb(beam, x);
    for (std::size_t k = 0; k < prims->vlines.size(); ++k) {
      const Rule r = rule_at(k);
      if (!(std::fabs(r.x - x) <= 0.1f) ||
          !(std::fabs(r.top - by) <= tolerance || std::fabs(r.bottom - by) <= tolerance))
        continue;
      // The end away from the beam is where the note stands.
      const float note_end = std::fabs(r.top - by) < std::fabs(r.bottom - by) ? r.bottom : r.top;
      staff = staff_near(x, note_end, 6, 1, 1);
      break;
    }
    if (!common)
      common = staff;
    else if (*common != staff)
      same = false;
  }
  if (common && same && *common) return *common;
  const float mx = (beam.x0 + beam.x1) / 2;
  return staff_near(mx, yb(beam, mx), 6, 1, 1);
}

// How far from a beam, toward its tuplet number at (ax, ay), the marks reach that the number is
// set clear of: the staccato dots and other small marks at the beam's stems push the number a
// space or so farther off. The beam's own height at the number when there are none.
float PageScene::number_reach(const Beam& b, float ax, float ay, float sp) const {
  const float by = yb(b, ax);
  float edge = by;
  // Marks are considered only for a number more than 2.5 and up to 4 spaces away. With a space of
  // 5, a beam at 100 and a number at 85, a dot at 93 moves the edge to 93; the remaining 8 points
  // pass the 12.5 limit in beam_by_stems, which 15 would not.
  if (std::fabs(by - ay) <= 2.5f * sp || std::fabs(by - ay) > 4 * sp) return edge;
  for (const Mark& m : marks) {
    if (!m.symbol.is(SymbolKind::Ignored) && !m.symbol.is(SymbolKind::Dot)) continue;
    const Box g = glyph_box(m.glyph);
    const float cx = (g.left + g.right) / 2;
    if (g.right - g.left > 0.6f * sp || cx < b.x0 - 0.5f * sp || cx > b.x1 + 0.5f * sp) continue;
    const bool between = by < ay ? by < g.y && g.y < ay : ay < g.y && g.y < by;
    if (between && std::fabs(g.y - by) > std::fabs(edge - by)) edge = g.y;
  }
  return edge;
}

// The rests of the beam's staff standing between the first and the last of its stems, clear of
// every stem.
std::size_t PageScene::rests_between(const std::vector<float>& stems, std::optional<std::size_t> staff,
                                     float sp) const {
  // An absent staff gives 0. Otherwise `stems` must not be empty, as its ends are read for a
  // matching rest.
  std::size_t n = 0;
  for (const Mark& m : marks) {
    if (!m.symbol.is(SymbolKind::Rest) || !staff || m.staff != staff) continue;
    const Box g = glyph_box(m.glyph);
    const float cx = (g.left + g.right) / 2;
    if (!(stems.front() < cx && cx < stems.back())) continue;
    if (std::none_of(stems.begin(), stems.end(), [&](float x) { return std::fabs(x - cx) < 0.5f * sp; })) ++n;
  }
  return n;
}

// The beam whose stems count the number's notes, nearest to the number.
std::optional<std::size_t> PageScene::beam_by_stems(const Candidate& c, float sp, bool second_form) const {
  // In the first form the stems equal the number; in the second there are twice as many, as with a
  // 3 over six stems. Of several beams that fit, the one nearest in height wins, and on a tie the
  // earlier one stays.
  const float ax = c.at.first, ay = c.at.second;
  std::optional<std::size_t> best;
  float best_d = 0;
  for (std::size_t k = 0; k < beams.size(); ++k) {
    const Beam& b = beams[k];
    // Two beamed stems stand closer than the three of the shortest other tuplet.
    const float len = b.x1 - b.x0, shortest = c.actual == 2 && !second_form ? 1.5f * sp : 3 * sp;
    // The number must stand near the beam's middle: within 8 points of it for a beam 40 long.
    if (!(len >= shortest && std::fabs(ax - (b.x0 + b.x1) / 2) <= 0.2f * len)) continue;
    if (!(std::fabs(number_reach(b, ax, ay, sp) - ay) <= 2.5f * sp) &&
        !clear_of_staff(b.x0, b.y0, b.x1, b.y1, ax, ay, sp).first)
      continue;
    // For a count divisible by 3 the number's side is judged once at its own x, for other counts
    // at each stem.
    auto stems = stems_under(b, c.actual % 3 == 0 ? std::optional<float>(ax) : std::nullopt, ay, sp);
    if (!second_form) {
      // A rest under the beam between its stems is one of the number's notes (abcm2ps beams a
      // triplet over the rest in its middle).
      if (stems.size() != c.actual &&
          !(stems.size() >= 2 && stems.size() + rests_between(stems, heads_staff(b, ay, sp), sp) == c.actual))
        continue;
    } else {
      if (stems.size() != 2u * c.actual || stems.size() < 2) continue;
      // A quarter of the mean stem distance: six stems from 100 to 150 give 2.5, so a number at
      // 125 passes between the stems at 120 and 130, while one standing on a stem is refused.
      const float step = 0.25f * (stems.back() - stems.front()) / float(stems.size() - 1);
      if (std::any_of(stems.begin(), stems.end(), [&](float x) { return std::fabs(x - ax) < step; })) continue;
    }
    const float d = std::fabs(yb(b, ax) - ay);
    if (!best || d < best_d) best = k, best_d = d;
  }
  return best;
}

// Fills in only what the beam tells; attach adds the number's own fields. s0, the staff near the
// number, is used when the beam leads to no staff.
std::optional<Tuplet> PageScene::on_beam(const Candidate& c, std::size_t beam, std::size_t s0, float sp) const {
  const Beam& b = beams[beam];
  const float ax = c.at.first, ay = c.at.second;
  // A second number on the same beam: the beam is not this number's.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (c.token == i) continue;
    // The same number may also be listed as a token drawn with this candidate's glyph, and must
    // not count as a second one.
    if (t.glyph && std::find(c.glyphs.begin(), c.glyphs.end(), *t.glyph) != c.glyphs.end()) continue;
    const float mx = (t.x0 + t.x1) / 2, my = (t.top + t.bottom) / 2;
    if (t.text.size() == 1 && t.text[0] >= '0' && t.text[0] <= '9' && std::fabs(my - ay) < 0.75f * sp &&
        mx > b.x0 - sp && mx < b.x1 + sp)
      return std::nullopt;
  }
  Tuplet t;
  t.beam = beam;
  t.staff = heads_staff(b, ay, sp).value_or(s0);
  t.from = b.x0;
  t.to = b.x1;
  t.above = ay < yb(b, ax);
  return t;
}

// Finds the staff near the number, refuses framed numbers, looks for a bracket, then tries the
// ways to tie the number to notes in a fixed order: a beam with the right stems, an italic number
// at the stem ends, a digit repeated along a beam, a beam matching the bracket, the bracket alone,
// and last the cases with neither. The first that fits returns, so moving a step changes which
// reading wins.
std::optional<Tuplet> PageScene::tuplet_at(const Candidate& c) const {
  const float w = page_size.first, h = page_size.second;
  const float ax = c.at.first, ay = c.at.second;
  const bool solo = layout::qt_sibelius_solo(prims->producer, staves, plumb_rules());
  auto s0 = staff_near(ax, ay, 6, 1, 1);
  const bool near = s0.has_value();
  // A number that misses the first margin of 6 gets a second search, with 11 in a solo part and
  // otherwise with 9, but then only for counts from 7 up. `near` keeps the difference, as such
  // numbers face stricter tests below.
  if (!near) {
    if (c.actual >= 7)
      s0 = staff_near(ax, ay, solo ? 11.f : 9.f, 1, 1);
    else if (solo)
      s0 = staff_near(ax, ay, 11, 1, 1);
  }
  if (!s0) return std::nullopt;
  const float sp = staves[*s0].space;

  for (const Rect& r : prims->enclosures) {
    // A number inside a nearly square frame is no tuplet: 12 by 10 points gives a ratio of 1.2,
    // within the 0.3 allowed. The 0.01 keeps a frame without height from dividing by zero.
    const float L = r.left * w, T = r.top * h, R = r.right * w, B = r.bottom * h, width = R - L;
    if (width >= 0.8f * sp && width <= 4 * sp && L < ax && ax < R && T < ay && ay < B &&
        std::fabs(width / std::max(B - T, 0.01f) - 1) < 0.3f)
      return std::nullopt;
  }

  std::optional<Bracket> bracket;
  {
    const primitives::Hook* left = nullptr;
    float left_d = 0;
    // The left half is the hook whose right end stands closest before the number, less than 2.5
    // spaces away.
    for (const auto& k : prims->hooks) {
      if (!(std::fabs(h * k.y - ay) < sp)) continue;
      const float x1 = w * k.x1, d = ax - x1;
      if (x1 < ax && d < 2.5f * sp && (!left || d < left_d)) left = &k, left_d = d;
    }
    if (left) {
      const float t = prims->producer.find("Dorico") != std::string::npos ? 1.0f : 0.5f;
      const primitives::Hook* right = nullptr;
      float right_d = 0;
      // The halves of a bracket sloped with its notes stand at the heights of their open ends,
      // which differ by the slope across the number's gap (no steeper than one in two); the
      // number is set on the line between them.
      auto level = [&](const primitives::Hook& k) {
        // With a space of 5 and t at 0.5, a rise under 2.5 points is level at once. A rise of 4
        // over a gap of 10 passes the slope test, and then the line between the open ends must
        // pass within 1.5 points of the number.
        const float rise = std::fabs(h * (k.y - left->y)), gap = w * (k.x0 - left->x1);
        if (rise < t * sp) return true;
        if (!(gap > 0 && rise <= 0.5f * gap)) return false;
        const float on_line = line_y(w * left->x1, h * left->y, w * k.x0, h * k.y, ax);
        return std::fabs(on_line - ay) < 0.3f * sp;
      };
      for (const auto& k : prims->hooks) {
        if (!(std::fabs(h * k.y - ay) < sp)) continue;
        const float x0 = w * k.x0, d = x0 - ax;
        if (x0 > ax && d < 2.5f * sp && level(k) && (!right || d < right_d)) right = &k, right_d = d;
      }
      if (right) {
        // Both tips must point the same way, or the pair makes no bracket. The reach is the tip
        // that goes farther in that direction.
        const bool ldown = left->tip_y > left->y, rdown = right->tip_y > right->y;
        if (ldown == rdown)
          bracket = Bracket{w * left->x0, w * right->x1, ldown,
                            h * (ldown ? std::max(left->tip_y, right->tip_y) : std::min(left->tip_y, right->tip_y))};
      }
    }
  }
  if (!bracket) {
    // A curve, frame or arc can serve as the bracket if the number sits near the middle of its top
    // or bottom edge. The opposite edge is taken as the notes' side, and the first shape that fits
    // is used.
    std::vector<Rect> frames;
    for (const Rect& r : prims->tall_curves) frames.push_back(r);
    for (const Rect& r : prims->enclosures) frames.push_back(r);
    for (const auto& a : prims->arcs) frames.push_back({a.left, a.top, a.right, a.bottom});
    for (const Rect& r : frames) {
      const float L = r.left * w, T = r.top * h, R = r.right * w, B = r.bottom * h;
      if (R - L >= 3 * sp && std::fabs((L + R) / 2 - ax) < 0.5f * sp && B - T >= 1.2f * sp && B - T <= 3.5f * sp &&
          std::min(std::fabs(T - ay), std::fabs(B - ay)) < 1.2f * sp) {
        const bool down = std::fabs(T - ay) < std::fabs(B - ay);
        bracket = Bracket{L, R, down, down ? B : T};
        break;
      }
    }
  }

  if (!bracket) {
    // Ticked bracket, drawn by the Opus and Helsinki engravers and Sibelius solo parts: two short
    // vertical rules either side of the number.
    bool opus = false;
    // The font of the first head stands for the whole page.
    for (const Mark& m : marks)
      if (m.symbol.is(SymbolKind::Head)) {
        std::string font = prims->glyphs[m.glyph].font;
        for (char& ch : font) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        opus = font.starts_with("opus") || font.starts_with("helsinki");
        break;
      }
    if (opus || solo) {
      std::optional<Rule> left, right;
      for (std::size_t k = 0; k < prims->vlines.size(); ++k) {
        const Rule r = rule_at(k);
        const float len = r.bottom - r.top;
        // At most 1.4 spaces long, a tick cannot be one of the stems that stems_under counts,
        // which start at 1.5.
        if (!(len >= 0.7f * sp && len <= 1.4f * sp)) continue;
        if (!(std::min(std::fabs(r.top - ay), std::fabs(r.bottom - ay)) < 1.5f * sp)) continue;
        if (!(std::fabs(r.x - ax) < 6 * sp)) continue;
        if (r.x < ax && (!left || ax - r.x < ax - left->x)) left = r;
        if (r.x > ax && (!right || r.x - ax < right->x - ax)) right = r;
      }
      // The nearest ticks on the two sides must also be centred on the number, to within 0.7 of a
      // space.
      if (left && right && std::fabs((left->x + right->x) / 2 - ax) < 0.7f * sp) {
        auto top_nearer = [&](const Rule& r) { return std::fabs(r.top - ay) < std::fabs(r.bottom - ay); };
        // The ends nearer the number lie on the bracket's line and the other ends point to the
        // notes, so the two ticks must agree.
        if (top_nearer(*left) == top_nearer(*right)) {
          const bool down = top_nearer(*left);
          bracket = Bracket{left->x, right->x, down, down ? left->bottom : left->top};
        }
      }
    }
  }

  // The tuplets returned below all pass through this, which adds the number's own fields to the
  // beam, staff and range already set.
  auto copy = [&](Tuplet t) {
    t.token = c.token;
    t.glyphs = c.glyphs;
    t.bbox = c.bbox;
    t.at = c.at;
    t.known = c.known;
    t.normal = c.normal;
    t.actual = c.actual;
    return t;
  };
  auto with_bracket = [&](const Bracket& br) -> std::optional<Tuplet> {
    // The staff is sought beyond the bracket on the notes' side, not at the number: for a bracket
    // reaching down to 100 with a space of 5, at y 110.
    auto staff = staff_near(ax, br.down ? br.reach + 2 * sp : br.reach - 2 * sp, 6, 1, 1);
    if (!staff) return std::nullopt;
    Tuplet t;
    t.staff = *staff;
    t.from = br.from;
    t.to = br.to;
    t.above = br.down;
    t.engraver_rule =
        prims->producer.find("LilyPond") != std::string::npos || prims->producer.find("MuseScore") != std::string::npos;
    return copy(t);
  };
  auto attach = [&](std::size_t beam) -> std::optional<Tuplet> {
    // None when another digit stands on the same beam. Callers return that result as it is, so no
    // later reading is tried.
    auto t = on_beam(c, beam, *s0, sp);
    if (!t) return std::nullopt;
    return copy(*t);
  };

  // A solo part's triplet: a beam below the number, and right of the beam another "3" between
  // short ticks. The bracket runs from a space before the beam to its end.
  auto solo_triplet = [&]() -> std::optional<Bracket> {
    const Beam* longest = nullptr;
    for (const Beam& bm : beams) {
      const float len = bm.x1 - bm.x0, below = yb(bm, ax) - ay;
      if (std::fabs((bm.x0 + bm.x1) / 2 - ax) < sp && len >= 3 * sp && below > 0 && below < 12 * sp &&
          (!longest || len >= longest->x1 - longest->x0))
        longest = &bm;
    }
    if (!longest) return std::nullopt;
    for (const Token& t : tokens) {
      const float cx = (t.x0 + t.x1) / 2, cy = (t.top + t.bottom) / 2;
      if (t.text != "3" || !(cx > longest->x1 && cx < longest->x1 + 8 * sp) || !(std::fabs(cy - ay) < 6 * sp)) continue;
      std::size_t ticks = 0;
      for (std::size_t k = 0; k < prims->vlines.size(); ++k) {
        const Rule r = rule_at(k);
        const float len = r.bottom - r.top;
        if (len >= 0.7f * sp && len <= 1.4f * sp &&
            std::min(std::fabs(r.top - cy), std::fabs(r.bottom - cy)) < 1.5f * sp && std::fabs(r.x - cx) < 6 * sp)
          ++ticks;
      }
      // At least two ticks must stand around the other "3". The beam's height becomes the reach,
      // with the notes below.
      if (ticks > 1) return Bracket{longest->x0 - sp, longest->x1, true, yb(*longest, ax)};
    }
    return std::nullopt;
  };

  // For a number far from the staff, only a solo part with a bracket or a solo triplet goes on to
  // the full list. Otherwise a beam whose stems match in the first form is its one chance.
  if (!near) {
    bool go_on = solo && bracket;
    if (solo && !bracket)
      if (auto br = solo_triplet()) bracket = br, go_on = true;
    if (!go_on) {
      if (auto b = beam_by_stems(c, sp, false)) return attach(*b);
      return std::nullopt;
    }
  }
  // Stems that match the number itself win over the doubled count, which is tried only when no
  // beam fits the first form.
  auto b = beam_by_stems(c, sp, false);
  if (!b) b = beam_by_stems(c, sp, true);
  // A bracket that runs on past the beam's ends covers more than the beam's notes: a tuplet
  // holding a beamed tuplet of its own, whose number is the bracket's.
  if (b && bracket &&
      (beams[*b].x0 - bracket->from >= 1.5f * sp || bracket->to - beams[*b].x1 >= 1.5f * sp))
    b.reset();
  // A beam overrun by the bracket is gone by now: with a space of 5, a beam starting at 100 under
  // a bracket from 92 falls short by 8, over the 7.5 limit.
  if (b) return attach(*b);
  auto centre_x = [&](std::size_t glyph) { return w * (prims->glyphs[glyph].x + prims->glyphs[glyph].width / 2); };
  if (!bracket && c.italic)
    if (auto k = italic_beam(c, sp)) return attach(*k);
  if (!bracket && !c.token && !c.glyphs.empty()) {
    // One digit over each group of `actual` stems of a longer beam: the number covers its group.
    for (std::size_t k = 0; k < beams.size(); ++k) {
      const Beam& bm = beams[k];
      auto stems = stems_under(bm, c.actual % 3 == 0 ? std::optional<float>(ax) : std::nullopt, ay, sp);
      const std::size_t n = stems.size(), a = c.actual;
      if (!(bm.x1 - bm.x0 >= 3 * sp)) continue;
      if (!(std::fabs(yb(bm, ax) - ay) <= 2.5f * sp) && !clear_of_staff(bm.x0, bm.y0, bm.x1, bm.y1, ax, ay, sp).first)
        continue;
      // Must come before the lines below, which read the first and last stem and divide by n - 1.
      if (a == 0 || n < 2 * a || n % a != 0) continue;
      // Half the mean stem distance is added on both sides: six stems from 100 to 150 with a 3
      // give 5, and so the ranges 95 to 125 and 125 to 155. A number at 110 takes the first.
      const float half = (stems.back() - stems.front()) / float(n - 1) / 2;
      auto range = [&](std::size_t g) { return std::pair(stems[g * a] - half, stems[g * a + a - 1] + half); };
      std::optional<std::size_t> own;
      for (std::size_t g = 0; g < n / a && !own; ++g)
        if (range(g).first <= ax && ax < range(g).second) own = g;
      if (!own) continue;
      // Each group must show the same digit; otherwise a single number over a long beam would be
      // read as covering just a part of it.
      bool every = !marks.empty();
      for (std::size_t g = 0; g < n / a && every; ++g) {
        const auto [from, to] = range(g);
        bool found = false;
        for (const Mark& m : marks) {
          if (!m.symbol.is(SymbolKind::TupletDigit) || m.symbol.digit_value() != a) continue;
          const float cx = centre_x(m.glyph);
          const auto& gl = prims->glyphs[m.glyph];
          const float my = h * gl.y - 0.25f * h * gl.size;
          if (!(from < cx && cx < to)) continue;
          // For counts divisible by 3 the distances to the beam are compared, so numbers that
          // follow a slope still match; for other counts the heights themselves are.
          const bool level = a % 3 == 0 ? std::fabs((yb(bm, cx) - my) - (yb(bm, ax) - ay)) < 0.75f * sp
                                        : std::fabs(my - ay) < 0.75f * sp;
          if (level) found = true;
        }
        every = found;
      }
      if (!every) continue;
      Tuplet t;
      t.beam = k;
      t.staff = heads_staff(bm, ay, sp).value_or(*s0);
      std::tie(t.from, t.to) = range(*own);
      t.above = ay < yb(bm, ax);
      return copy(t);
    }
  }
  if (bracket) {
    std::optional<std::size_t> best;
    float best_d = 0;
    for (std::size_t k = 0; k < beams.size(); ++k) {
      const Beam& bm = beams[k];
      // Positive when the beam lies on the side to which the bracket points.
      const float y = yb(bm, ax), off = bracket->down ? y - ay : ay - y;
      if (!(std::fabs(bm.x0 - bracket->from) < 1.5f * sp && std::fabs(bm.x1 - bracket->to) < 1.5f * sp && off > 0 &&
            off < 12 * sp))
        continue;
      // A height one point above the beam selects hanging stems; if that finds none, one point
      // below selects rising ones.
      auto stems = stems_under(bm, std::nullopt, y - 1, sp);
      if (stems.empty()) stems = stems_under(bm, std::nullopt, y + 1, sp);
      if (stems.size() != c.actual) continue;
      const float d = std::fabs(y - ay);
      if (!best || d < best_d) best = k, best_d = d;
    }
    if (best) return attach(*best);
    return with_bracket(*bracket);
  }
  if (solo && c.actual == 3)
    if (auto br = solo_triplet()) return with_bracket(*br);
  if (c.actual == 3 && !c.token && !c.glyphs.empty()) {
    // A triplet that begins with a rest before a beamed pair.
    for (std::size_t k = 0; k < beams.size(); ++k) {
      const Beam& bm = beams[k];
      auto stems = stems_under(bm, ax, ay, sp);
      if (stems.size() != 2) continue;
      const float s1 = stems[0], s2 = stems[1], d = s2 - s1;
      if (!(std::fabs(yb(bm, ax) - ay) <= 2.5f * sp) && !clear_of_staff(bm.x0, bm.y0, bm.x1, bm.y1, ax, ay, sp).first)
        continue;
      // The beam counts itself, so 1 is a single beam and 2 a double one, and the rest must have
      // the matching value.
      std::size_t stacked = 0;
      for (const Beam& o : beams)
        if (std::fabs(o.x0 - bm.x0) < 0.5f * sp && std::fabs(o.x1 - bm.x1) < 0.5f * sp &&
            std::fabs(yb(o, ax) - yb(bm, ax)) < 1.5f * sp)
          ++stacked;
      if (stacked != 1 && stacked != 2) continue;
      const symbols::Value value = stacked == 1 ? symbols::Value::Eighth : symbols::Value::Sixteenth;
      const Mark* rest = nullptr;
      for (const Mark& m : marks)
        if (m.symbol.is(SymbolKind::Rest) && m.symbol.value() == value) {
          const float gap = s1 - centre_x(m.glyph);
          // For stems at 120 and 140 the rest's centre must lie between 88 and 110, roughly one
          // stem distance before the first.
          if (0.5f * d < gap && gap < 1.6f * d) {
            rest = &m;
            break;
          }
        }
      if (!rest) continue;
      const float rc = centre_x(rest->glyph);
      bool head_at_rest = false;
      // A head of the rest's staff at the same x means the rest does not stand alone there, and
      // the beam is passed over.
      for (const Mark& m : marks)
        if (m.symbol.is(SymbolKind::Head) && m.staff == rest->staff && std::fabs(centre_x(m.glyph) - rc) < 0.6f * sp)
          head_at_rest = true;
      // The number belongs over the middle of the whole figure: with the rest at 100 and the last
      // stem at 140, within 12 points of 120.
      if (head_at_rest || !(std::fabs(ax - (s2 + rc) / 2) < 0.6f * d)) continue;
      return with_bracket(
          Bracket{w * prims->glyphs[rest->glyph].x - 0.2f * sp, bm.x1 + 0.2f * sp, ay < yb(bm, ax), yb(bm, ax)});
    }
    // Three even unbeamed notes under the number.
    if (prims->producer.find("Dorico") == std::string::npos)
      for (const auto& k : prims->hooks)
        if (std::fabs(h * k.y - ay) < 1.5f * sp &&
            (std::fabs(w * k.x0 - ax) < 4 * sp || std::fabs(w * k.x1 - ax) < 4 * sp))
          return std::nullopt;
    auto st = staff_near(ax, ay, 6, 1, 1);
    if (!st) return std::nullopt;
    const auto& staff = staves[*st];
    // A number between the lines of the staff itself is refused.
    if (staff.top <= ay && ay < staff.bottom) return std::nullopt;
    std::vector<float> xs;
    for (const Mark& m : marks) {
      if (!(m.symbol.is(SymbolKind::Head) || m.symbol.is(SymbolKind::Rest)) || m.staff != st) continue;
      const float cx = centre_x(m.glyph);
      if (h * prims->glyphs[m.glyph].size > 3.5f * sp && std::fabs(cx - ax) < 5 * sp) xs.push_back(cx);
    }
    std::stable_sort(xs.begin(), xs.end(), [](float a, float b) { return layout::total_less(a, b); });
    std::vector<float> kept;
    // Centres less than 0.6 of a space apart, as in a chord, count as one position.
    for (float x : xs)
      if (kept.empty() || !(std::fabs(x - kept.back()) < 0.6f * sp)) kept.push_back(x);
    std::optional<std::size_t> i;
    // Written as j + 2 < size because size() - 2 would wrap around for fewer than two positions.
    for (std::size_t j = 0; j + 2 < kept.size() && !i; ++j)
      if (kept[j] < ax && ax < kept[j + 2] && std::fabs((kept[j] + kept[j + 2]) / 2 - ax) < 0.6f * sp) i = j;
    if (!i) return std::nullopt;
    const float d1 = kept[*i + 1] - kept[*i], d2 = kept[*i + 2] - kept[*i + 1];
    // Gaps of 20 and 26 pass, as 6 is under 0.35 of 26, or 9.1; gaps of 20 and 32 do not, as 12
    // exceeds 11.2.
    if (!(d1 > 1.5f * sp && d2 > 1.5f * sp && std::fabs(d1 - d2) < 0.35f * std::max(d1, d2))) return std::nullopt;
    // A neighbour closer than 0.8 of the adjoining gap refuses the reading, as the three would
    // then be cut out of a tighter row. A row that goes on at the same distance passes.
    if (*i > 0 && !(kept[*i] - kept[*i - 1] > 0.8f * d1)) return std::nullopt;
    if (*i + 3 < kept.size() && !(kept[*i + 3] - kept[*i + 2] > 0.8f * d2)) return std::nullopt;
    // This reading is for unbeamed notes, so a beam that overlaps their range within 8 spaces of
    // the number rules it out.
    for (const Beam& bm : beams)
      if (bm.x1 >= kept[*i] - 0.5f * sp && bm.x0 <= kept[*i + 2] + 0.5f * sp && std::fabs(yb(bm, ax) - ay) <= 8 * sp)
        return std::nullopt;
    const bool above = ay < staff.top;
    // The range is made up from the notes, 0.6 of a space past the outer centres, and reaches to
    // the staff's edge facing the number.
    return with_bracket(
        Bracket{kept[*i] - 0.6f * sp, kept[*i + 2] + 0.6f * sp, above, above ? staff.top : staff.bottom});
  }
  return std::nullopt;
}

// An italic number over (or under) the stems rising from a beam: every stem ends short of it.
std::optional<std::size_t> PageScene::italic_beam(const Candidate& c, float sp) const {
  // Here the stems point toward the number, the reverse of what beam_by_stems accepts. They must
  // equal the number, and the nearest tip must lie within 3 spaces of it.
  const float ax = c.at.first, ay = c.at.second;
  std::optional<std::size_t> best;
  float best_d = 0;
  for (std::size_t k = 0; k < beams.size(); ++k) {
    const Beam& b = beams[k];
    const float len = b.x1 - b.x0;
    if (!(len >= 2 * sp && std::fabs(ax - (b.x0 + b.x1) / 2) <= 0.2f * len)) continue;
    const bool above = ay < yb(b, ax);
    std::size_t count = 0;
    bool short_of = true;
    std::optional<float> nearest;
    for (std::size_t i = 0; i < prims->vlines.size(); ++i) {
      const Rule r = rule_at(i);
      if (!(b.x0 - 0.5f <= r.x && r.x <= b.x1 + 0.5f) || !(r.bottom - r.top >= 1.5f * sp)) continue;
      const float by = yb(b, r.x);
      const bool on =
          above ? (std::fabs(r.bottom - by) < sp && r.top < by) : (std::fabs(r.top - by) < sp && r.bottom > by);
      if (!on) continue;
      ++count;
      const float far_end = above ? r.top : r.bottom;
      if (!(above ? far_end > ay : far_end < ay)) short_of = false;
      const float gap = std::fabs(far_end - ay);
      if (!nearest || gap < *nearest) nearest = gap;
    }
    if (!short_of || !nearest || *nearest > 3 * sp || count != c.actual) continue;
    // stems_under takes stems on the side away from its y, so the number is mirrored across the
    // beam: a beam at 100 and a number at 80 give 120. This second count also merges doubled rules
    // and comes out empty where neighbouring stems carry different numbers of beams.
    if (stems_under(b, ax, 2 * yb(b, ax) - ay, sp).size() != c.actual) continue;
    const float d = std::fabs(yb(b, ax) - ay);
    if (!best || d < best_d) best = k, best_d = d;
  }
  return best;
}

}  // namespace score_reader::page
