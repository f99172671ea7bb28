// What a refused bar keeps of its reading: its items, the readings it could not choose among, the
// notes salvaged and the heads left out (bar_music.hpp).
#include <algorithm>

#include "score_reader/src/staff_reading/bar_music.hpp"
#include "score_reader/src/staff_reading/checks.hpp"
#include "score_reader/src/staff_reading/salvage.hpp"

namespace score_reader::staff_reading {

// Expects m.music to hold a refusal already, since std::get on its second alternative throws
// otherwise. Points are added to m.left_out, which may already hold some from earlier steps, and a
// point already there is not added twice.
bool keep_of_refused(notation::Measure& m, const BarMusicInput& input, const std::vector<Reading>& alternatives_found,
                     bool was_short, float reference_size) {
  const StaffInput& in = input.in;
  const float sp = in.frame.sp;
  const std::vector<G>& glyphs = input.glyphs;
  const std::vector<Item>& bar_items = input.bar_items;
  const std::vector<Item>& bar_graces = input.bar_graces;
  const BarPitches& bp = input.bp;
  const HeadPos& pos = input.pos;
  const std::optional<Frac>& E = input.E;
  auto inside = [&](float x) { return x >= input.left && x < input.right; };
  Unplayable why = std::get<1>(m.music).reason;
  if (why == Unplayable::DoesNotFill || why == Unplayable::Ambiguous) m.items = read_items(bar_items, bp.midi);
  if (why == Unplayable::Ambiguous)
    for (const Reading& r : alternatives_found) m.readings.push_back(finish(r, pos, bp.step));
  // The reason alone is not enough here: settle in graces.cpp can replace DoesNotFill with
  // GraceOrCue and returns that the bar was short, which a caller can hand on as was_short.
  bool D = why == Unplayable::DoesNotFill || was_short;
  // A short bar of known length gets its partial built afresh from the items; one without a known
  // length keeps none. The last branch is reached only with E set and a bar that was not short, so
  // an earlier partial is just clipped.
  if (D && E) {
    m.partial = salvage(bar_items, *E, bp.midi, sp, pos, bp.step);
  } else if (D || !E) {
    m.partial.reset();
  } else if (m.partial) {
    m.partial = clip(*m.partial, E);
  }
  bool beyond = false;
  if (why != Unplayable::Harmonic) {
    auto lo = left_out_heads(bar_items, bar_graces, m.partial ? &*m.partial : nullptr, pos, 0.75f * sp / in.page_scale,
                             &beyond);
    for (const auto& p : lo)
      if (std::none_of(m.left_out.begin(), m.left_out.end(), [&](const notation::Point& q) { return q == p; }))
        m.left_out.push_back(p);
  }
  bool partial_notes = m.partial && !m.partial->notes.empty();
  // Left-out heads are timed only against placed notes in a bar of known length, and not once a
  // head was found beyond.
  if (partial_notes && E && !m.left_out.empty() && !beyond) {
    std::vector<std::size_t> cands;
    for (std::size_t i = 0; i < glyphs.size(); ++i)
      if (is_head_glyph(glyphs[i]) && inside(centre_x(glyphs[i]))) cands.push_back(i);
    std::stable_sort(cands.begin(), cands.end(),
                     [&](std::size_t a, std::size_t b) { return float_less(glyphs[a].x, glyphs[b].x); });
    std::vector<LeftOutHead> lo;
    for (std::size_t i : cands) {
      auto p = bp.midi.find(i);
      if (p == bp.midi.end()) continue;
      notation::Point at = pos(i);
      bool listed = std::find(m.left_out.begin(), m.left_out.end(), at) != m.left_out.end();
      bool placed = std::find(m.partial->heads.begin(), m.partial->heads.end(), at) != m.partial->heads.end();
      // m.left_out can name heads from earlier steps that the new partial has since placed; timing
      // those again would give the same head twice.
      if (!listed || placed) continue;
      lo.push_back(LeftOutHead{p->second, at, glyphs[i].height < 0.8f * reference_size});
    }
    m.left_out_notes = left_out_notes(lo, *m.partial, *E, 0.75f * sp / in.page_scale);
  }
  // An empty or unpitched bar is expected to have no partial notes, so only a head beyond sends it
  // to be read by eye; for other reasons, missing partial notes do so too.
  return (why == Unplayable::Empty || why == Unplayable::Unpitched) ? beyond : (!partial_notes || beyond);
}

}  // namespace score_reader::staff_reading
