/*
 * Completes a page's record from the lists that path painting left on the interpreter. It appends
 * its finds and clears none of those lists here, so it should run once, after the last of the
 * content.
 */
#include "score_reader/src/pdf/page_steps.hpp"

#include "score_reader/src/pdf/hatched.hpp"
#include "score_reader/src/pdf/interpreter.hpp"
#include "score_reader/src/pdf/metronome_notes.hpp"
#include "score_reader/src/pdf/paint.hpp"
#include "score_reader/src/pdf/score.hpp"
#include "score_reader/src/pdf/support.hpp"

namespace score_reader::pdf {

void finish_page(Interpreter& in, const std::string& producer) {
  auto& prims = in.prims;
  // The empty band keeps arc_bands in step with arcs, index by index.
  for (const auto& arc : dashed_arcs(in.dashes, in.origin, in.scale)) {
    prims.arcs.push_back(arc);
    prims.arc_bands.emplace_back();
  }
  axis_lines(in, hatched_rules(in.rule_segments));
  bool noteworthy = false;
  for (const auto& g : prims.glyphs)
    if (g.font.rfind("NWCV", 0) == 0) noteworthy = true;
  // Only one source of hatching is read, since a thin lone stroke can sit in both strokes and
  // stack_segments and would give its beam twice.
  if (noteworthy) {
    for (const auto& q : hatched_strokes(in.strokes, in.origin, in.scale)) prims.beams.push_back(q);
  } else {
    for (const auto& q : hatched_stacks(in.stack_segments, true, 6, 0.3f)) {
      primitives::Quad n;
      for (int i = 0; i < 4; ++i) {
        P p = in.to_norm(q[i]);
        n[i] = {p.x, p.y};
      }
      prims.beams.push_back(n);
    }
  }
  if (producer.find("LilyPond") != std::string::npos)
    for (const auto& hook : lilypond_hooks(in.strokes, in.origin, in.scale)) prims.hooks.push_back(hook);
  if (producer.rfind("SCORE", 0) == 0) score::assemble(prims, in.score_strokes);
  metronome_notes_as_text(prims);
}

}  // namespace score_reader::pdf
