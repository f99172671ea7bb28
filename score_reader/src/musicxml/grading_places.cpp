/*
 * Judges whether a movement start can be counted as sure and finds the first bar of a staff, by
 * plain scans in which a page index past the end gives false or nothing.
 */
#include "score_reader/src/musicxml/grading_places.hpp"

#include <algorithm>
#include <cstdint>

namespace score_reader::musicxml {

using notation::Measure;

bool grading::sure(const MovementStart& s, const Pages& pages) {
  bool heading = std::find(s.cues.begin(), s.cues.end(), uint8_t(0)) != s.cues.end();
  return s.cues.size() >= 2 && heading && s.page < pages.size() &&
         pages[s.page].slur_engraver == notation::SlurEngraver::MuseScore;
}

std::optional<BarKey> grading::leftmost(const Pages& pages, std::size_t page, std::size_t staff) {
  if (page >= pages.size()) return std::nullopt;
  std::optional<BarKey> best;
  // The strict comparison keeps the earlier listed bar when two share an x0.
  for (const Measure& m : pages[page].measures)
    if (m.staff == staff && (!best || m.x0 < best->x)) best = BarKey{page, staff, m.x0};
  return best;
}

}  // namespace score_reader::musicxml
