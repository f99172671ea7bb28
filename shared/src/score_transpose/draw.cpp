/*
 * Turns the moves of one bar into drawing work on the page: white boxes over the old print, then
 * glyphs and lines at the new heights. New steps and signs are worked out for the whole bar first,
 * because dots, stems and accidentals of one head depend on where its neighbours land. Each head
 * is then erased and redrawn in turn. PageWork carries state from bar to bar: the lines still to
 * be drawn, the stems already handled and the accidentals already placed. Beamed stems are only
 * collected in it, so the beams have to be drawn after the bars, and the records in
 * page.drawn_notes are what ties and slurs later follow.
 */
#include "shared/src/score_transpose/draw.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "score_reader/src/patch_engine/glyph.hpp"

namespace shared::score_transpose {

namespace {

namespace sym = score_reader::symbols;
namespace np = score_reader::patch_engine::note_parts;
using score_reader::patch_engine::glyph::glyph_bounds;

// SMuFL code points, as are the other glyph codes in this file.
constexpr uint32_t kBlackHead = 0xE0A4, kHalfHead = 0xE0A3, kWholeHead = 0xE0A2, kDot = 0xE1E7;

// Exact equality is wanted here: a line is dropped from another staff's list only if it is the
// very same line, not one lying close to it.
bool same_bits(const Segment& a, const Segment& b) {
  for (std::size_t i = 0; i < 4; ++i)
    if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) return false;
  return true;
}

bool same_point(Point a, Point b) { return std::fabs(a.first - b.first) < 1e-4f && std::fabs(a.second - b.second) < 1e-4f; }

// Gives the first match in list order, not the nearest, or null. The tolerances dx and dy are in
// page units, and x is compared with the middle of the glyph's box.
const StaffGlyph* staff_glyph_near(const PagePrint& print, std::size_t staff, sym::SymbolKind kind, float x, float y,
                                   float dx, float dy) {
  for (const StaffGlyph& g : print.staff_glyphs)
    if (g.staff == staff && g.symbol.is(kind) && std::fabs((g.left + g.right) / 2 - x) <= dx &&
        std::fabs(g.y - y) <= dy)
      return &g;
  return nullptr;
}

}  // namespace

std::optional<Point> owner(const std::vector<Point>& points, const score_reader::patch_engine::AccidentalMark& mark,
                           float space, float aspect) {
  std::optional<Point> best;
  for (const Point& p : points) {
    // Horizontal distance is scaled by aspect before it is compared with the staff space, which is
    // a vertical measure.
    if (!(std::fabs(p.second - mark.anchor.second) < 0.5f * space) || !(p.first > mark.rect[0]) ||
        !((p.first - mark.rect[2]) * aspect < 3 * space))
      continue;
    if (!best || p.first < best->first) best = p;
  }
  return best;
}

// Alterations beyond a double flat or double sharp are held at those two. Zero gives the natural
// sign, not "no sign", so the caller must first know that a sign is wanted.
uint32_t accidental_code(int a) {
  if (a <= -2) return 0xE264;
  if (a == -1) return 0xE260;
  if (a == 0) return 0xE261;
  if (a == 1) return 0xE262;
  return 0xE263;
}

// Appends to the page and updates the shared lists in work, so bars are handled one after another
// and the same bar must not be passed twice. The index and staff of the bar must be valid in the
// reading, as they are used unchecked.
void redraw_bar(PageWork& work, const MovedBar& bar) {
  TransposedPage& page = work.page;
  const PagePrint& print = work.print;
  const auto& measure = work.reading.measures[bar.index];
  const std::size_t staff_index = static_cast<std::size_t>(measure.staff);
  const auto& staff = work.reading.staves[staff_index];
  // One staff step is half a space. sx is the staff space as a horizontal distance: with s 0.01
  // and aspect 0.8 it is 0.0125.
  const float s = (staff.bottom - staff.top) / 4, half = s / 2, aspect = print.aspect, sx = s / aspect;
  const float stem_weight = print.weights.stem.value_or(0.12f * s);
  // Without a measured ledger weight the staff line's weight serves, and without that a share of
  // the staff space.
  const float ledger_weight = print.weights.ledger ? *print.weights.ledger : print.weights.staff_line.value_or(0.16f * s);
  const std::vector<Moving>& moves = bar.moves;

  // 1. New steps and alterations; heads move only vertically.
  std::vector<int32_t> new_steps(moves.size());
  std::vector<int32_t> new_alters(moves.size());
  std::vector<float> new_y(moves.size());
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const auto [step, alter] = bar.transposer.note(moves[i].step, moves[i].alter);
    new_steps[i] = step;
    new_alters[i] = alter;
    // y grows downwards, so a higher step gives a smaller y: two steps up with s 0.01 takes 0.01
    // off.
    new_y[i] = moves[i].printed_y - float(step - moves[i].step) * half;
  }

  // 2. The signs the new key needs, read in the order of the printed notes.
  std::vector<std::optional<int>> signs(moves.size());
  {
    std::vector<std::size_t> order;
    // Other moves keep an empty entry in signs and so get no accidental in step 17.
    for (std::size_t i = 0; i < moves.size(); ++i)
      if (moves[i].from_notes == 1) order.push_back(i);
    // A sign in notation holds for later notes of its bar, so the notes are passed from left to
    // right, and from top to bottom within a chord.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return std::pair(moves[a].printed_x, moves[a].printed_y) < std::pair(moves[b].printed_x, moves[b].printed_y);
    });
    std::vector<std::pair<int, int>> notes;
    for (std::size_t i : order) notes.emplace_back(new_steps[i], new_alters[i]);
    const auto answered = score_reader::transposition::bar_signs(notes, bar.transposer.key.alters());
    // Answers come in sorted order and go back to the order of moves: with order {2, 0}, the first
    // answer belongs to moves[2].
    for (std::size_t k = 0; k < order.size() && k < answered.size(); ++k) signs[order[k]] = answered[k];
  }

  // 3. The printed accidentals of the moving heads.
  {
    std::vector<Point> drawn;
    for (const Moving& m : moves)
      if (m.drawable) drawn.emplace_back(m.drawn_x, m.drawn_y);
    for (const auto& mark : print.accidentals) {
      if (mark.staff != staff_index || mark.anchor.first < measure.x0 || mark.anchor.first > measure.x1) continue;
      // Only moving heads are offered as owners; a sign that none of them can claim stays on the
      // page.
      if (!owner(drawn, mark, s, aspect)) continue;
      page.whiteouts.push_back(
          {mark.rect[0] - 0.2f * sx, mark.rect[1] - 0.2f * s, mark.rect[2] + 0.2f * sx, mark.rect[3] + 0.2f * s});
    }
  }

  // Zero marks a head whose width is not known yet; step 17 then uses the current head's width for
  // it.
  std::vector<float> head_widths(moves.size(), 0);
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const Moving& m = moves[i];
    const float f = m.small ? 0.65f : 1.0f;
    // A head that is not drawable is worked on at its printed place, and the white box of step 9
    // is left out for it.
    const float x = m.drawable ? m.drawn_x : m.printed_x, y = m.drawable ? m.drawn_y : m.printed_y;
    np::NoteSpec spec{x, y, measure.x0, measure.x1, staff.top, staff.bottom, s, aspect};

    // 4. A head the user replaced takes the replacement's glyph and strokes.
    const PlacedNote* replacement = nullptr;
    if (!m.drawable)
      for (const PlacedNote& n : work.fixes.added_notes)
        if (same_point(n.head, {m.printed_x, m.printed_y})) replacement = &n;

    // 5. A head printed with its stem and flags as one glyph; a grace note's slash.
    const StaffGlyph* note_glyph =
        staff_glyph_near(print, staff_index, sym::SymbolKind::Note, m.drawn_x, m.drawn_y, 0.6f * sx, 0.3f * s);
    // The slash crosses the stem well away from the head, hence the wider search than for a note
    // glyph.
    const StaffGlyph* slash = m.small ? staff_glyph_near(print, staff_index, sym::SymbolKind::GraceSlash, m.drawn_x,
                                                         m.drawn_y, 1.5f * sx, 3 * s)
                                      : nullptr;
    if (slash) {
      // The box covers the stem, flag and slash but stops 0.3 space short of the head's centre;
      // the head gets its own box in step 9.
      const bool above = slash->y < m.drawn_y;
      const float top = above ? slash->y - 1.2f * s : m.drawn_y + 0.3f * s;
      const float bottom = above ? m.drawn_y - 0.3f * s : slash->y + 1.2f * s;
      page.whiteouts.push_back({std::min(slash->left, m.drawn_x) - 0.1f * sx, top, slash->right + 0.1f * sx, bottom});
    }

    // 6. The printed stems through the head.
    std::vector<StemRecord> stems;
    std::vector<Segment> column;  // only lines across the head's column can be its stems
    if (m.drawable && !note_glyph && !slash)
      for (const Segment& g : work.staff_lines[staff_index])
        if (std::max(g[0], g[2]) >= x - 1.5f * sx && std::min(g[0], g[2]) <= x + 1.5f * sx) column.push_back(g);
    if (m.drawable && !note_glyph && !slash)
      for (const StemRecord& st : np::stems_of(work.staff_parts[staff_index], column, spec))
        if (std::min(st.tip, st.head_end) - 0.75f * s <= m.drawn_y && m.drawn_y <= std::max(st.tip, st.head_end) + 0.75f * s)
          stems.push_back(st);

    // 7. The note's own printed parts are erased; the lines drawn again later lose them.
    {
      // Only the lines across the note's column can be its parts; the others stay as they are.
      std::vector<Segment>& list = work.staff_segments[staff_index];
      std::vector<Segment> held, others, kept;
      for (const Segment& g : list) {
        if (std::max(g[0], g[2]) < x - 1.5f * sx || std::min(g[0], g[2]) > x + 1.5f * sx) {
          kept.push_back(g);
          continue;
        }
        const float top = std::min(g[1], g[3]), bottom = std::max(g[1], g[3]);
        // An exactly vertical line in this column that ends more than 0.75 space above or below
        // the head belongs to something else. It is held back from parts_of_note, so it cannot be
        // taken as a part of this note, and returned to the list afterwards.
        const bool away = g[0] == g[2] && std::fabs(g[0] - x) * aspect <= 1.2f * s &&
                          (y < top - 0.75f * s || y > bottom + 0.75f * s);
        (away ? held : others).push_back(g);
      }
      np::PartsOfNote parts =
          np::parts_of_note(work.staff_parts[staff_index], others, spec, work.staff_moving[staff_index]);
      // What parts_of_note did not hand back is what it removed; these lines are then looked for
      // in the other staves' lists.
      const auto gone = changed(others, parts.segments).first;
      kept.insert(kept.end(), parts.segments.begin(), parts.segments.end());
      kept.insert(kept.end(), held.begin(), held.end());
      list = std::move(kept);
      // A line shared with a neighbouring staff's list goes from it too (the few lines gone are
      // looked for directly rather than through sets of every list).
      float gone_top = 1e9f, gone_bottom = -1e9f;
      for (const Segment& g : gone) {
        gone_top = std::min({gone_top, g[1], g[3]});
        gone_bottom = std::max({gone_bottom, g[1], g[3]});
      }
      if (!gone.empty())
        for (std::size_t k = 0; k < work.staff_segments.size(); ++k) {
          const auto& other = work.reading.staves[k];
          const float os = (other.bottom - other.top) / 4;
          // Staves more than 8 of their own spaces away from the removed lines are skipped to save
          // the search.
          if (k == staff_index || gone_bottom < other.top - 8 * os || gone_top > other.bottom + 8 * os) continue;
          std::erase_if(work.staff_segments[k], [&](const Segment& g) {
            return std::any_of(gone.begin(), gone.end(), [&](const Segment& r) { return same_bits(g, r); });
          });
        }
      for (const auto& r : parts.rects) page.whiteouts.push_back({r[0], r[1], r[2], r[3]});
    }

    // 8. The head's glyph.
    uint32_t code = kBlackHead;
    const NewHead* set_by_fix = nullptr;
    for (const NewHead& n : work.fixes.new_heads)
      if (same_point(n.head, {m.printed_x, m.printed_y})) set_by_fix = &n;
    // For a note printed as one glyph, the symbol itself tells a hollow head from a black one.
    const bool hollow_note = note_glyph && note_glyph->symbol.head_kind() != sym::Head::Black;
    if (replacement) {
      code = replacement->glyph;
    } else if (set_by_fix) {
      code = set_by_fix->glyph;
    } else if (note_glyph) {
      code = hollow_note ? kHalfHead : kBlackHead;
    } else {
      const bool hollow = std::any_of(print.hollow_heads.begin(), print.hollow_heads.end(), [&](const Point& h) {
        return std::fabs(h.second - m.drawn_y) <= 0.25f * s && std::fabs(h.first - m.drawn_x) * aspect <= s;
      });
      // A hollow head with no stem found in step 6 is taken as a whole note, otherwise as a half
      // note.
      if (hollow) code = stems.empty() ? kWholeHead : kHalfHead;
    }
    const auto box = glyph_bounds(code);
    // Without bounds there is no width to place the note by, so its remaining steps are skipped.
    if (!box) continue;
    const float glyph_w = box->max.first - box->min.first;
    // Glyph bounds are in staff spaces: a width of 1.2 with s 0.01, f 1 and aspect 0.8 gives 0.015
    // across the page.
    const float hw = glyph_w * s * f / aspect;
    head_widths[i] = hw;

    // 9. The printed head is whited out.
    if (m.drawable)
      page.whiteouts.push_back({m.drawn_x - hw / 2 - 0.2f * sx, m.drawn_y - box->max.second * s * f - 0.2f * s,
                                m.drawn_x + hw / 2 + 0.2f * sx, m.drawn_y - box->min.second * s * f + 0.2f * s});

    const float dy = new_y[i] - (m.drawable ? m.drawn_y : m.printed_y);
    // 10. A head printed with its stem as one glyph: the stem is whited out with it, and a flagged
    // one is taken apart into head, stem and flag.
    float stem_x = hw / 2;
    // Set by the first source that knows it: the note glyph, the slash, or the first stem that
    // carries heads in step 15.
    uint8_t direction = kNoStem;
    if (note_glyph) {
      const bool up = note_glyph->symbol.note_up();
      const float reach = 3.5f * s * f + 0.3f * s;
      const float top = up ? m.drawn_y - reach - 0.1f * s : m.drawn_y - 0.1f * s;
      const float bottom = up ? m.drawn_y + 0.1f * s : m.drawn_y + reach + 0.1f * s;
      page.whiteouts.push_back({note_glyph->left - 0.1f * sx, top, note_glyph->right + 0.1f * sx, bottom});
      direction = up ? kStemUp : kStemDown;
      const float left = m.printed_x - hw / 2, right = m.printed_x + hw / 2;
      // The stem's centre lies half its weight inside the head's edge, so that the two outer edges
      // line up. The weight is a vertical measure, hence the division by aspect.
      stem_x = up ? right - stem_weight / (2 * aspect) : left + stem_weight / (2 * aspect);
      // Only flagged notes get a separate stem here; an unflagged one gets its stem back as part
      // of the single glyph chosen in step 12.
      if (note_glyph->symbol.note_flags() > 0) {
        const float end = up ? new_y[i] - 3.5f * s * f : new_y[i] + 3.5f * s * f;
        page.lines.push_back({stem_x, std::min(end, new_y[i]), stem_x, std::max(end, new_y[i]), stem_weight});
        const uint32_t flag = note_glyph->symbol.note_flags() == 1 ? (up ? 0xE240 : 0xE241) : (up ? 0xE242 : 0xE243);
        page.glyphs.push_back({flag, stem_x - stem_weight / (2 * aspect), end, s, f});
      }
    } else if (slash) {
      // A slashed grace note is drawn in its parts, as engravers print it: the small head, its
      // stem and flag, and the slash set at the flag's anchors for it (the lower left corner of
      // flag8thUp's, (-0.644, -2.456), or the upper left of flag8thDown's, (-0.596, 2.168), in
      // staff spaces from the flag's origin, y up). A reader then takes each part for what it is.
      const bool up = slash->y < m.drawn_y;
      direction = up ? kStemUp : kStemDown;
      const float left = m.printed_x - hw / 2, right = m.printed_x + hw / 2;
      stem_x = up ? right - stem_weight / (2 * aspect) : left + stem_weight / (2 * aspect);
      // A small head has a stem shortened by the same factor: 3.5 spaces at s 0.01 and f 0.65 come
      // to 0.02275.
      const float end = up ? new_y[i] - 3.5f * s * f : new_y[i] + 3.5f * s * f;
      page.lines.push_back({stem_x, std::min(end, new_y[i]), stem_x, std::max(end, new_y[i]), stem_weight});
      const float flag_x = stem_x - stem_weight / (2 * aspect);
      page.glyphs.push_back({up ? 0xE240u : 0xE241u, flag_x, end, s, f});
      const float ax = up ? -0.644f : -0.596f, ay = up ? -2.456f : 2.168f;
      // The anchor's y points up while page y points down, so it is subtracted: for an upward stem
      // with s 0.01 and f 0.65 the slash starts about 0.016 below the stem's end.
      page.glyphs.push_back({up ? 0xE564u : 0xE565u, flag_x + ax * s * f / aspect, end - ay * s * f, s, f});
    }

    // 11. The replacement's own strokes move with the head.
    if (replacement)
      for (const auto& st : replacement->stems) page.lines.push_back({st[0], st[1] + dy, st[2], st[3] + dy, stem_weight});

    // 12. The head at its new place.
    float scale = f;
    // A glyph that includes the stem would replace a head chosen by the user, so it is used only
    // when there is no such choice.
    if (note_glyph && note_glyph->symbol.note_flags() == 0 && !replacement && !set_by_fix) {
      const bool up = note_glyph->symbol.note_up();
      code = hollow_note ? (up ? 0xE1D3 : 0xE1D4) : (up ? 0xE1D5 : 0xE1D6);
    }
    page.glyphs.push_back({code, m.printed_x - hw / 2, new_y[i], s, scale});

    // 13. The dots right of the head.
    const float head_right = m.drawn_x + hw / 2;
    // A dot beside an undotted head is left to a dotted neighbour within one space both ways,
    // which would otherwise share it.
    const bool belongs_elsewhere = m.dotted == 0 && std::any_of(moves.begin(), moves.end(), [&](const Moving& o) {
                                     return o.dotted == 1 && std::fabs(o.printed_x - m.printed_x) <= sx &&
                                            std::fabs(o.printed_y - m.printed_y) <= s;
                                   });
    if (!belongs_elsewhere)
      for (const auto& dot : print.note_parts.dots) {
        const float dot_x = dot[0], dot_y = dot[1];
        if (!(dot_x > head_right && dot_x < head_right + 2 * sx) || !(std::fabs(dot_y - m.drawn_y) <= 0.75f * s)) continue;
        float place = new_y[i];
        // An even distance from the top line means the head now sits on a line, where a dot would
        // be hard to see, so it goes into a neighbouring space. With top_step 38, step 36 is on a
        // line and step 35 is in a space.
        if ((bar.top_step - new_steps[i]) % 2 == 0) {
          // A space is taken if a head of the same column stands in it, if another, undotted head
          // sits on a line bordering it, or if a rest is near. The head itself never blocks it,
          // being half a space away.
          auto taken = [&](float at) {
            for (std::size_t k = 0; k < moves.size(); ++k) {
              const bool near_x = std::fabs(moves[k].printed_x - m.printed_x) <= sx;
              if (near_x && std::fabs(new_y[k] - at) <= 0.25f * s) return true;
              if (k != i && near_x && moves[k].dotted == 0 &&
                  std::fabs(std::fabs(new_y[k] - at) - half) < 0.25f * half)
                return true;
            }
            return std::any_of(print.staff_glyphs.begin(), print.staff_glyphs.end(), [&](const StaffGlyph& g) {
              return g.staff == staff_index && g.symbol.is(sym::SymbolKind::Rest) && g.right > m.drawn_x - sx &&
                     g.left < dot_x + sx && std::fabs(g.y - at) <= s;
            });
          };
          const float above = new_y[i] - half, below = new_y[i] + half;
          // The space above is preferred, then the one below; if both are taken the dot goes
          // above.
          place = !taken(above) ? above : !taken(below) ? below : above;
        }
        // Several heads of a chord can find the same printed dot, and it must be drawn once at
        // each place.
        const bool drawn_before = std::any_of(page.glyphs.begin(), page.glyphs.end(), [&](const PlacedGlyph& g) {
          return g.code == kDot && std::fabs(g.x - dot_x) < 1e-5f && std::fabs(g.y - place) < 1e-5f;
        });
        if (!drawn_before) page.glyphs.push_back({kDot, dot_x, place, s, f});
      }

    // 14. Ledger lines of the new place.
    {
      const bool above = new_y[i] < staff.top;
      const float d = above ? staff.top - new_y[i] : new_y[i] - (staff.top + 4 * s);
      // The small allowance absorbs rounding: 2.98 spaces outside gives 3 lines, 1.5 gives 1.
      // Inside the staff d is negative and the count becomes 0.
      const int n = std::max(int(std::floor(d / s + 0.05f)), 0);
      const float l = m.printed_x - hw / 2 - 0.3f * sx, r = m.printed_x + hw / 2 + 0.3f * sx;
      for (int k = 1; k <= n; ++k) {
        const float ly = above ? staff.top - float(k) * s : staff.top + 4 * s + float(k) * s;
        const Line line{l, ly, r, ly, ledger_weight};
        const float e = 0.05f * s;
        // Heads of one chord share ledger lines, and a second copy would add nothing.
        const bool drawn_before = std::any_of(page.lines.begin(), page.lines.end(), [&](const Line& o) {
          return std::fabs(o.x0 - line.x0) <= e && std::fabs(o.y0 - line.y0) <= e && std::fabs(o.x1 - line.x1) <= e &&
                 std::fabs(o.y1 - line.y1) <= e;
        });
        if (!drawn_before) page.lines.push_back(line);
      }
    }

    // 15. The stems, once each: beamed ones wait for their beams.
    for (const StemRecord& st : stems) {
      const float lo = std::min(st.tip, st.head_end) - 0.4f * s, hi = std::max(st.tip, st.head_end) + 0.4f * s;
      // Heads are gathered from the whole bar, so the first head reached on a stem brings all of
      // its chord and the stem is drawn to fit their new places.
      std::vector<HeadMove> heads = heads_on(moves, new_steps, st, sx, lo, hi, half);
      if (heads.empty()) continue;
      // This comes before the check for a stem already drawn, so that later heads of a chord also
      // get its position and direction in their records.
      if (direction == kNoStem) {
        stem_x = st.x;
        direction = st.up ? kStemUp : kStemDown;
      }
      const bool drawn_before = std::any_of(work.stems_drawn.begin(), work.stems_drawn.end(), [&](const auto& d) {
        return std::fabs(d.first - st.x) < 1e-5f && std::fabs(d.second - st.tip) < 1e-5f;
      });
      if (drawn_before) continue;
      work.stems_drawn.emplace_back(st.x, st.tip);
      // A beamed stem's new end depends on where its beam lands, so it waits in work.beamed.
      if (st.kind == 1)
        work.beamed.push_back({std::move(heads), st, s, f});
      else
        draw_stem(page, st, heads, s, aspect, f, 0, stem_weight);
    }

    // 16. The note's records.
    page.drawn_notes.push_back({m.drawn_x, m.drawn_y, m.printed_x, new_y[i], stem_x, direction});
    page.moved_heads.push_back({m.printed_x, m.printed_y, m.printed_x, new_y[i]});

    // 17. The accidental, in the chord's column, clear of those already placed.
    if (signs[i]) {
      const uint32_t acc = accidental_code(*signs[i]);
      if (const auto abox = glyph_bounds(acc)) {
        const float width = (abox->max.first - abox->min.first) * s * f / aspect;
        float leftmost = m.printed_x - hw / 2;
        // The sign has to clear the whole chord, including heads set to the left of this one, so
        // the leftmost edge within 1.5 spaces counts.
        for (std::size_t k = 0; k < moves.size(); ++k)
          if (std::fabs(moves[k].printed_x - m.printed_x) <= 1.5f * sx) {
            const float w = head_widths[k] > 0 ? head_widths[k] : hw;
            leftmost = std::min(leftmost, moves[k].printed_x - w / 2);
          }
        float right = leftmost - 0.2f * sx;
        // A shift to the left can run into a sign that was already passed over, so the list is
        // gone through again until nothing overlaps. Signs at least 2.5 spaces apart in height may
        // share a column. The position only moves left, so the loop ends.
        for (bool moved = true; moved;) {
          moved = false;
          for (const auto& [pl, py, pr] : work.accidentals_placed)
            if (std::fabs(py - new_y[i]) < 2.5f * s && right - width < pr && right > pl) {
              right -= width + 0.2f * sx;
              moved = true;
            }
        }
        const float left = right - width;
        work.accidentals_placed.push_back({left, new_y[i], right});
        // The glyph's ink may not start at its origin, so the origin is shifted to put the ink's
        // left edge at left.
        page.glyphs.push_back({acc, left - abox->min.first * s * f / aspect, new_y[i], s, f});
      }
    }
  }
}

}  // namespace shared::score_transpose
