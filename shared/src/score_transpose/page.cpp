/*
 * Builds the overlay for one page in a new key: areas to white out, ink to draw on top, and tints
 * over bars that stay as printed. Each bar is first turned into a list of head moves or refused as
 * a whole. The moved bars are then redrawn, and the marks, beams, curves, keys and chords that go
 * with them follow. All steps share one work record and add to one page, so order matters: tints
 * come before the marks are removed, and cut lines are restored only after those steps have laid
 * their white-outs.
 */
#include "shared/src/score_transpose/page.hpp"

#include <algorithm>
#include <cmath>

#include "score_reader/src/patch_engine/bar_fixes.hpp"
#include "shared/src/score_transpose/chords.hpp"
#include "shared/src/score_transpose/curves.hpp"
#include "shared/src/score_transpose/draw.hpp"
#include "shared/src/score_transpose/keys.hpp"
#include "shared/src/score_transpose/marks.hpp"

namespace shared::score_transpose {

namespace {

namespace nt = score_reader::notation;
namespace pe = score_reader::patch_engine;
namespace tr = score_reader::transposition;

// Five staff lines enclose four spaces.
float space_of(const nt::Staff& st) { return (st.bottom - st.top) / 4; }

// The height tolerance is a quarter space, half the distance between neighbouring staff positions,
// so a head a step higher or lower never matches. Sideways, anything under one space counts as the
// same head.
bool explains(Point head, Point p, float s, float aspect) {
  return std::fabs(head.second - p.second) < 0.25f * s && std::fabs(head.first - p.first) * aspect < s;
}

// The side limits are strict, so a point exactly on a bar's edge belongs to neither neighbour.
bool near_staff(Point p, const nt::Measure& m, const nt::Staff& st, float reach) {
  const float s = space_of(st);
  return p.first > m.x0 && p.first < m.x1 && p.second > st.top - reach * s && p.second < st.bottom + reach * s;
}

// Every printed position a bar of the reading accounts for: its heads, held heads, grace notes
// and the positions it left out.
std::vector<Point> read_positions(const nt::Measure& m) {
  std::vector<Point> out(m.left_out.begin(), m.left_out.end());
  if (const nt::MeasureMusic* r = nt::reading_of(m.music)) {
    out.insert(out.end(), r->heads.begin(), r->heads.end());
    out.insert(out.end(), r->held_heads.begin(), r->held_heads.end());
    for (const nt::Grace& g : r->graces) out.push_back(g.head);
  }
  return out;
}

// The moves of a bar, or none when the bar stays as printed.
std::optional<MovedBar> prepare_bar(const nt::PageNotation& reading, const PagePrint& print, const PageFixes& fixes,
                                    std::size_t j, bool flats, int8_t semitones) {
  // Every refusal below leaves the whole bar as printed, because a bar with only some heads moved
  // would mix two keys.
  const nt::Measure& m = reading.measures[j];
  const nt::MeasureMusic* music = nt::reading_of(m.music);
  if (!music || !music->written.key) return std::nullopt;
  const auto key = tr::KeySignature::from_alters(*music->written.key);
  if (!key || m.staff >= reading.staves.size()) return std::nullopt;
  // Steps and head positions are parallel to the notes and held notes and are read by the same
  // index below, so a difference in length rules the bar out.
  const nt::Written& w = music->written;
  if (w.steps.size() != music->notes.size() || w.held_steps.size() != music->held.size() ||
      music->heads.size() != music->notes.size() || music->held_heads.size() != music->held.size())
    return std::nullopt;
  const auto frame = pe::pitch_frame(reading, j);
  if (!frame) return std::nullopt;
  const nt::Staff& staff = reading.staves[m.staff];
  const float s = space_of(staff), aspect = print.aspect;

  MovedBar bar;
  bar.index = j;
  bar.transposer = tr::Transposer::make(*key, tr::TranspositionInterval{semitones, flats});
  bar.top_step = frame->top;
  // Drawn and printed positions start out equal; only a pitch fix by the user parts them. Held
  // heads pass 0 for from_notes and 2 for the dots, as no duration is looked up for them.
  auto head_move = [](Point at, int32_t step, int32_t midi, uint8_t from_notes, uint8_t dotted) {
    Moving mv;
    mv.drawn_x = mv.printed_x = at.first;
    mv.drawn_y = mv.printed_y = at.second;
    mv.step = step;
    mv.alter = pe::current_alter(step, midi);
    mv.from_notes = from_notes;
    mv.dotted = dotted;
    return mv;
  };
  for (std::size_t i = 0; i < music->notes.size(); ++i) {
    const nt::NoteEvent& n = music->notes[i];
    bar.moves.push_back(head_move(music->heads[i], w.steps[i], n.midi, 1, dot_state(n.dur.num, n.dur.den)));
  }
  for (std::size_t i = 0; i < music->held.size(); ++i)
    bar.moves.push_back(head_move(music->held_heads[i], w.held_steps[i], music->held[i].midi, 0, 2));

  const bool fixed = std::find(fixes.fixed_measures.begin(), fixes.fixed_measures.end(), j) != fixes.fixed_measures.end();
  auto same = [](Point a, Point b) { return std::fabs(a.first - b.first) < 1e-4f && std::fabs(a.second - b.second) < 1e-4f; };
  // A note the user added has no printed head, so it is not drawable. For a moved pitch the
  // reading may hold either end of the pair; the first point of the pair becomes the drawn
  // position, while the printed one stays where the reading had it.
  if (fixed)
    for (Moving& mv : bar.moves) {
      const Point at{mv.printed_x, mv.printed_y};
      for (const PlacedNote& n : fixes.added_notes)
        if (same(n.head, at)) mv.drawable = false;
      for (const auto& pm : fixes.pitch_moves)
        if (same({pm[2], pm[3]}, at) || same({pm[0], pm[1]}, at)) {
          mv.drawn_x = pm[0];
          mv.drawn_y = pm[1];
        }
    }

  for (const nt::Grace& g : music->graces) {
    // Grace notes take their step from their height, counted in half spaces down from the top
    // line. A head 1.5 spaces below that line is three steps lower, so a top step of 38 gives 35.
    const int32_t step = frame->top - int32_t(std::lround((g.head.second - staff.top) / (s / 2)));
    Moving mv = head_move(g.head, step, g.midi, 1, 2);
    mv.small = 1;
    bar.moves.push_back(mv);
  }

  // Positions the reader left out: those a move explains are dropped in a bar the user fixed;
  // any other one near the staff keeps the bar as printed.
  std::vector<Point> left_out;
  // In a bar the user did not fix, even an explained position is kept, so one lying within six
  // spaces of the staff is enough to refuse the bar.
  for (const Point& p : m.left_out) {
    const bool explained = std::any_of(bar.moves.begin(), bar.moves.end(), [&](const Moving& mv) {
      return explains({mv.drawn_x, mv.drawn_y}, p, s, aspect) || explains({mv.printed_x, mv.printed_y}, p, s, aspect);
    });
    if (fixed && explained) continue;
    left_out.push_back(p);
  }
  if (std::any_of(left_out.begin(), left_out.end(), [&](const Point& p) { return near_staff(p, m, staff, 6); }))
    return std::nullopt;

  // Printed heads the reading has no note for: a head doubled at the same height moves with the
  // head left of it; a head that no read head accounts for keeps the whole bar as printed.
  std::vector<Point> accounted = left_out;
  // Heads the user erased are still in the print, so they must count as accounted for or they
  // would block the bar.
  accounted.insert(accounted.end(), fixes.erased_heads.begin(), fixes.erased_heads.end());
  // The loop below appends to the moves. Fixing the count here keeps doubled heads from
  // explaining, or owning, further printed heads.
  const std::size_t read_moves = bar.moves.size();
  for (const Point& h : print.note_parts.heads) {
    if (!near_staff(h, m, staff, 6)) continue;
    const bool by_move = std::any_of(bar.moves.begin(), bar.moves.begin() + std::ptrdiff_t(read_moves),
                                     [&](const Moving& mv) { return explains(h, {mv.drawn_x, mv.drawn_y}, s, aspect) ||
                                                                    explains(h, {mv.printed_x, mv.printed_y}, s, aspect); });
    if (by_move ||
        std::any_of(accounted.begin(), accounted.end(), [&](const Point& p) { return explains(h, p, s, aspect); }))
      continue;
    // The head may belong to another bar's reading, or lie on another staff or within a space of
    // it; then it says nothing about this bar.
    bool elsewhere = false;
    for (std::size_t k = 0; k < reading.measures.size() && !elsewhere; ++k) {
      if (k == j) continue;
      for (const Point& p : read_positions(reading.measures[k]))
        if (explains(h, p, s, aspect)) elsewhere = true;
    }
    for (std::size_t k = 0; k < reading.staves.size() && !elsewhere; ++k) {
      if (k == m.staff) continue;
      const nt::Staff& o = reading.staves[k];
      const float os = space_of(o);
      if (h.second >= o.top - os && h.second <= o.bottom + os) elsewhere = true;
    }
    if (elsewhere) continue;
    // Picks the nearest drawable head to the left at the same height: with heads at 0.30 and 0.34,
    // an extra one at 0.36 goes with 0.34. Without such a head the pitch is unknown and the bar
    // stays as printed.
    const Moving* owner = nullptr;
    for (std::size_t k = 0; k < read_moves; ++k) {
      const Moving& mv = bar.moves[k];
      if (mv.drawable && mv.drawn_x < h.first && std::fabs(mv.drawn_y - h.second) < 0.25f * s &&
          (!owner || mv.drawn_x >= owner->drawn_x))
        owner = &mv;
    }
    if (!owner) return std::nullopt;
    // Copied before the append, which may reallocate the list and leave the owner pointer
    // dangling. The copy takes the owner's step and accidental but its own place, and counts as a
    // full-size head that is not a note of the reading.
    Moving added = *owner;
    added.drawable = true;
    added.drawn_x = added.printed_x = h.first;
    added.drawn_y = added.printed_y = h.second;
    added.from_notes = 0;
    added.small = 0;
    bar.moves.push_back(added);
  }
  return bar;
}

// Whether a bar the reader found empty shows a head, rest or note on its staff all the same.
bool shows_music(const nt::Measure& m, const nt::Staff& st, const PagePrint& print) {
  namespace sym = score_reader::symbols;
  const float s = space_of(st);
  return std::any_of(print.staff_glyphs.begin(), print.staff_glyphs.end(), [&](const StaffGlyph& g) {
    const bool kind = g.symbol.is(sym::SymbolKind::Head) || g.symbol.is(sym::SymbolKind::Rest) ||
                      g.symbol.is(sym::SymbolKind::Note);
    return kind && g.staff == m.staff && g.left < m.x1 && g.right > m.x0 && g.y > st.top - 8 * s &&
           g.y < st.bottom + 8 * s;
  });
}

// Both ends must lie in the box, in whichever direction the segment runs; the small tolerance lets
// a line that ends on the edge count as inside.
bool inside(const Segment& g, const Rect& r) {
  constexpr float e = 1e-4f;
  return std::min(g[0], g[2]) >= r.left - e && std::max(g[0], g[2]) <= r.right + e && std::min(g[1], g[3]) >= r.top - e &&
         std::max(g[1], g[3]) <= r.bottom + e;
}

// The pieces of the lines that must stay which a white-out cut through, drawn again over it: for
// each white-out, its horizontal lines, then its vertical ones from left to right.
std::vector<Line> restored_lines(const PageWork& work) {
  const PagePrint& print = work.print;
  std::vector<Rect> cuts = work.page.whiteouts;
  // Slanted white-outs are treated as their bounding boxes. The extra length drawn falls on lines
  // that are there already.
  for (const Quad& q : work.page.whiteout_polygons) cuts.push_back(quad_box(q));
  std::vector<Line> out;
  for (std::size_t k = 0; k < work.reading.staves.size() && k < work.staff_segments.size(); ++k) {
    const nt::Staff& st = work.reading.staves[k];
    const float s = space_of(st), sx = s / print.aspect;
    const float staff_weight = print.weights.staff_line.value_or(0.13f * s);
    const float stem_weight = print.weights.stem.value_or(0.12f * s);
    std::vector<const Segment*> flat, upright;
    // Uprights are sorted by x so that each cut can find its first one by binary search; without
    // the order that search would be invalid.
    for (const Segment& g : work.staff_segments[k]) (g[1] == g[3] ? flat : upright).push_back(&g);
    std::stable_sort(upright.begin(), upright.end(), [](const Segment* a, const Segment* b) { return (*a)[0] < (*b)[0]; });
    for (const Rect& r : cuts) {
      if (r.bottom < st.top - 8 * s || r.top > st.bottom + 8 * s) continue;
      for (const Segment* g : flat) {
        const float y = (*g)[1], l = std::max(std::min((*g)[0], (*g)[2]), r.left);
        const float rr = std::min(std::max((*g)[0], (*g)[2]), r.right);
        // A line has thickness, so one whose centre is just outside the white-out may still have
        // lost part of its ink. Only the stretch inside the cut is drawn: a line from 0.1 to 0.9
        // cut from 0.30 to 0.35 gives back just that piece.
        if (y < r.top - 0.12f * s || y > r.bottom + 0.12f * s || !(l < rr)) continue;
        // Horizontal lines beyond the staff, such as ledger lines, take the stem weight.
        const bool staff_line = y >= st.top - 0.1f * s && y <= st.bottom + 0.1f * s;
        out.push_back({l, y, rr, y, staff_line ? staff_weight : stem_weight});
      }
      auto from = std::lower_bound(upright.begin(), upright.end(), r.left - 0.12f * sx,
                                   [](const Segment* g, float x) { return (*g)[0] < x; });
      for (auto it = from; it != upright.end() && (**it)[0] <= r.right + 0.12f * sx; ++it) {
        const Segment& g = **it;
        const float x = g[0], t = std::max(std::min(g[1], g[3]), r.top), b = std::min(std::max(g[1], g[3]), r.bottom);
        if (!(t < b)) continue;
        out.push_back({x, t, x, b, stem_weight});
      }
    }
  }
  return out;
}

}  // namespace

uint8_t dot_state(uint32_t num, uint32_t den) {
  // Zero is tested first because it would pass the power-of-two test. Other denominators, as in a
  // triplet's 1/12, cannot tell whether a dot is written.
  if (den == 0 || (den & (den - 1)) != 0) return 2;
  if (num == 1 || num == 2 || num == 4) return 0;
  // Three parts is one dot, as in 3/8, a dotted quarter; seven is two dots, as in 7/16. Both
  // report 1, while 5/8 fits no single note value and gives 2.
  if (num == 3 || num == 7) return 1;
  return 2;
}

TransposedPage transpose_page_with(const nt::PageNotation& reading, const PagePrint& print, bool flats,
                                   int8_t semitones, const PageFixes& fixes) {
  TransposedPage page;
  // At 0 nothing is drawn at all, not even the user's corrections.
  if (semitones == 0) return page;
  PageWork work{page, reading, print, fixes, {}, {}, {}, {}, {}, {}, {}, {}};

  // The lines near each staff, drawn again where a white-out cuts them, and the note parts near it.
  auto near = [](const nt::Staff& st, float y) {
    const float s = space_of(st);
    return st.top - 8 * s <= y && y <= st.bottom + 8 * s;
  };
  for (const nt::Staff& st : reading.staves) {
    const float s = space_of(st);
    std::vector<Segment> list;
    for (const auto& g : print.lines)
      if (st.top - 8 * s <= std::max(g[1], g[3]) && std::min(g[1], g[3]) <= st.bottom + 8 * s) list.push_back(g);
    // The first list gets a copy and the second takes the original, so this order matters. Lines
    // are later struck from staff_segments, while staff_lines is left alone by that step.
    work.staff_segments.push_back(list);
    work.staff_lines.push_back(std::move(list));
    pe::note_parts::NoteParts parts = print.note_parts;
    std::erase_if(parts.heads, [&](const Point& h) { return !near(st, h.second); });
    std::erase_if(parts.dots, [&](const auto& d) { return !near(st, d[1]); });
    std::erase_if(parts.flags, [&](const auto& f) { return !near(st, f.y); });
    // A beam has height, so it is kept if either its top or its bottom edge is near the staff.
    std::erase_if(parts.beams, [&](const Quad& q) {
      const Rect box = quad_box(q);
      return !near(st, box.top) && !near(st, box.bottom);
    });
    work.staff_parts.push_back(std::move(parts));
  }

  // 1-2. Bars that move, and the tints of those left as printed.
  std::vector<MovedBar> moved;
  for (std::size_t j = 0; j < reading.measures.size(); ++j) {
    if (auto bar = prepare_bar(reading, print, fixes, j, flats, semitones)) {
      page.moved_bars.push_back(j);
      moved.push_back(std::move(*bar));
      continue;
    }
    const nt::Measure& m = reading.measures[j];
    if (m.staff >= reading.staves.size()) continue;
    const nt::Staff& st = reading.staves[m.staff];
    // A bar that is truly empty has nothing in the wrong key and gets no tint. If the print shows
    // music there after all, the bar is tinted like any other that stays.
    if (nt::is_refusal(m.music, nt::Unplayable::Empty) && m.left_out.empty() && !shows_music(m, st, print)) continue;
    const float s = space_of(st);
    page.tints.push_back({m.x0, st.top - s, m.x1, st.bottom + s});
  }
  // Filled from all moved bars before the first one is redrawn, so redrawing a bar can take the
  // heads of later bars into account.
  for (const MovedBar& bar : moved)
    for (const Moving& mv : bar.moves)
      work.moving.emplace_back(mv.drawable ? mv.drawn_x : mv.printed_x, mv.drawable ? mv.drawn_y : mv.printed_y);
  for (const nt::Staff& st : reading.staves) {
    std::vector<Point> list;
    for (const Point& p : work.moving)
      if (near(st, p.second)) list.push_back(p);
    work.staff_moving.push_back(std::move(list));
  }

  // 3-5. The notes, then what the page draws across bars.
  for (const MovedBar& bar : moved) redraw_bar(work, bar);
  // Must follow the redrawing, whose white-outs show which digits need drawing again, and it
  // relies on the tints set above.
  const std::vector<Segment> removed = remove_old_key_marks(reading, print, fixes, page);
  beams(print, work.beamed, work.staff_segments, page);
  ties_and_slurs(reading, print, page);
  key_signatures(reading, print, flats, semitones, moved, page);
  chord_symbols(reading, print, moved, page);

  // 6. Lines inside a drawn correction's white-out are the correction's to draw; the lines of the
  // barre marks taken off are gone.
  for (std::vector<Segment>& list : work.staff_segments)
    std::erase_if(list, [&](const Segment& g) {
      // Striking these lines must come before the restoring step, which would otherwise draw a
      // removed barre line back or run an old line through a correction. Removed lines are exact
      // copies of printed ones, so plain equality finds them.
      return std::any_of(fixes.patches.begin(), fixes.patches.end(),
                         [&](const pe::flatten::PdfPatch& p) { return p.whiteout && inside(g, *p.whiteout); }) ||
             std::find(removed.begin(), removed.end(), g) != removed.end();
    });

  // 7. Staff lines and bar lines cut by the white-outs, in front of the other lines.
  std::vector<Line> restored = restored_lines(work);
  page.lines.insert(page.lines.begin(), restored.begin(), restored.end());

  // 8. The user's drawn corrections.
  for (const pe::flatten::PdfPatch& p : fixes.patches) {
    // Added after the restoring step, so these white-outs bring back no printed lines. The
    // correction supplies its own staff lines, and only those within the white-out's height are
    // drawn, across its full width.
    if (p.whiteout) {
      page.whiteouts.push_back(*p.whiteout);
      const float weight = print.weights.staff_line.value_or(0.13f * p.space);
      for (float y : p.staff_lines)
        if (p.whiteout->top <= y && y <= p.whiteout->bottom)
          page.lines.push_back({p.whiteout->left, y, p.whiteout->right, y, weight});
    }
    const float weight = print.weights.stem.value_or(0.12f * p.space);
    for (const auto& st : p.strokes) page.lines.push_back({st[0], st[1], st[2], st[3], weight});
    // A correction may consist of strokes or a white-out alone, which the kNoGlyph value marks.
    // The glyph's size is the correction's own staff space.
    if (p.glyph != pe::flatten::kNoGlyph) page.glyphs.push_back({p.glyph, p.at.first, p.at.second, p.space, 1.0f});
  }
  return page;
}

}  // namespace shared::score_transpose
