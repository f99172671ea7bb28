/*
 * Matches the held notes of every bar with the notes of the bar before in the same part, and marks
 * the matched ones in run.ties as tied onward. A first pass sizes the flags of all bars, because
 * handling bar j writes those of bar j - 1. A failed tie blocks the bar when there is no filter;
 * with one, the bar is only flagged.
 */
#include "score_reader/src/assembly/run.hpp"

#include <algorithm>

#include "score_reader/src/assembly/bar.hpp"

namespace score_reader::assembly::stages {

using notation::Measure;
using notation::MeasureMusic;
using notation::PageNotation;

void connect_ties(Run& run) {
  run.ties.assign(run.positions, std::vector<TiesOut>(run.nbars));
  for (std::size_t k = 0; k < run.positions; ++k)
    for (std::size_t j = 0; j < run.nbars; ++j) {
      if (run.is_dropped(k, j)) continue;
      if (const MeasureMusic* r = run.music(k, j)) {
        run.ties[k][j].notes.assign(r->notes.size(), 0);
        run.ties[k][j].held.assign(r->held.size(), 0);
      }
    }
  for (std::size_t k = 0; k < run.positions; ++k)
    for (std::size_t j = 0; j < run.nbars; ++j) {
      if (run.is_dropped(k, j)) continue;
      const MeasureMusic* r = run.music(k, j);
      if (!r) continue;
      bool in_ok = true;
      // Nothing comes before the first bar, so a held note there cannot be connected.
      if (j == 0) {
        in_ok = r->held.empty();
      } else if (!(run.filter && run.is_dropped(k, j - 1))) {
        const MeasureMusic* p = run.music(k, j - 1);
        for (const notation::NoteEvent& h : r->held) {
          if (!p) {
            in_ok = false;
            break;
          }
          auto c = ties_into(*p, h);
          // No candidate, or more than one, fails the whole bar.
          if (c.size() != 1) {
            in_ok = false;
            break;
          }
          auto& flags = c[0].first ? run.ties[k][j - 1].held : run.ties[k][j - 1].notes;
          // A flag already set means another held note took this tie. The size test covers a bar
          // whose flags were not set up.
          if (c[0].second >= flags.size() || flags[c[0].second]) {
            in_ok = false;
            break;
          }
          flags[c[0].second] = 1;
        }
      }
      bool out_ok = true;
      if (!r->tied_out.empty() && j + 1 < run.nbars && !run.is_dropped(k, j + 1)) {
        const MeasureMusic* n = run.music(k, j + 1);
        for (const notation::NoteEvent& t : r->tied_out) {
          bool meets =
              n && std::any_of(n->held.begin(), n->held.end(), [&](const auto& h) { return h.midi == t.midi; });
          if (!meets) out_ok = false;
        }
      }
      if (!out_ok && in_ok) {
        if (!run.filter)
          run.block(k, j, why(WhyKind::Tie));
        else
          run.flagged.insert({k, j});
        continue;
      }
      if (!in_ok) {
        if (!run.filter) {
          run.block(k, j, why(WhyKind::Tie));
        } else {
          // The flags of bar j - 1 come only from this bar's held notes, so clearing them all
          // undoes just the ties made here.
          if (j > 0) {
            auto& t = run.ties[k][j - 1];
            std::fill(t.notes.begin(), t.notes.end(), 0);
            std::fill(t.held.begin(), t.held.end(), 0);
          }
          run.no_ties_in.insert({k, j});
          run.flagged.insert({k, j});
        }
      }
    }
}

}  // namespace score_reader::assembly::stages
