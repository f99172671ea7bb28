/*
 * Builds the voices of one bar from a private copy of its music, so an overriding length or a new
 * voicing leaves the run's reading untouched. A bar that cannot be voiced is blocked with its
 * reason and false is returned, which tells the caller to skip it.
 */
#include "score_reader/src/assembly/run.hpp"

#include <utility>
#include <variant>

#include "score_reader/src/assembly/bar.hpp"
#include "score_reader/src/assembly/marks.hpp"
#include "score_reader/src/musicxml/quality.hpp"

namespace score_reader::assembly::stages {

using notation::MeasureMusic;

bool write_voices(Run& run, const PlacedMarks& placed, std::size_t k, std::size_t j, musicxml::PartBar& b) {
  const MeasureMusic* r = run.music(k, j);
  if (!r) return false;  // blocked already
  MeasureMusic music = *r;
  if (auto it = run.overrides.find({k, j}); it != run.overrides.end()) music.length = it->second;
  bool alone = run.filter && ((j > 0 && run.is_dropped(k, j - 1)) || run.no_ties_in.count({k, j}));
  const BarMarks* bm = placed.at(k, j);
  static const BarMarks none;
  auto v = voices(music, run.ties[k][j], bm ? *bm : none, alone);
  // With the filter on, overlapping notes get one more try after revoicing. The bar is flagged
  // only if that succeeds; otherwise `v` keeps the first failure, which becomes the reason for the
  // block.
  if (v.index() == 1 && run.filter && is(std::get<1>(v), WhyKind::Overlap)) {
    MeasureMusic copy = music;
    musicxml::revoiced_beside(copy.notes, copy.held);
    auto again = voices(copy, run.ties[k][j], bm ? *bm : none, alone);
    if (again.index() == 0) {
      run.flagged.insert({k, j});
      v = std::move(again);
    }
  }
  if (v.index() == 1) {
    run.block(k, j, std::get<1>(v));
    return false;
  }
  b.voices = std::move(std::get<0>(v));
  const notation::Written& w = r->written;
  // The first change is skipped: of three entries, the second and third are written.
  if (!w.clef && w.clef_changes.size() >= 2)
    for (std::size_t c = 1; c < w.clef_changes.size(); ++c)
      b.clef_changes.push_back(
          {w.clef_changes[c].first, w.clef_changes[c].second.first, w.clef_changes[c].second.second});
  return true;
}

}  // namespace score_reader::assembly::stages
