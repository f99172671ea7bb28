#pragma once
// The readers of the marks around the staves (lyrics, tempo, articulations, dynamics, chord
// symbols, hairpins, repeats and voltas, system cues, tablature) as the page reader calls them.
// Until those readers are built each answers that it found nothing, so a page reading holds
// its bars and slurs with these lists empty.
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/scene/page_scene.hpp"

namespace score_reader::page_reading {

struct PageMarks {
  std::vector<notation::TabStaff> tabs;
  notation::PageForm form;
  std::vector<notation::Syllable> lyrics;
  std::vector<notation::TempoMark> tempos;
  std::vector<notation::SystemCues> systems;
  std::vector<notation::Articulation> articulations;
  std::vector<notation::Dynamic> dynamics;
  std::vector<notation::ChordSymbol> chords;
  std::vector<notation::Hairpin> hairpins;
};

// The marks of the page around the reading so far: nothing yet.
PageMarks page_marks(const page::PageScene& scene, const notation::PageNotation& reading);

}  // namespace score_reader::page_reading
