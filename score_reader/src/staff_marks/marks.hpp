#pragma once
// What is printed around the notes of one page, read into its page reading once the page's
// staves and bars are read: tablature (which may correct or refuse bars), chord symbols,
// articulations, lyrics, tempo marks, dynamics and hairpins.
#include <optional>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/staff_marks/tab.hpp"

namespace score_reader::staff_marks {

// Fills `tabs`, `chords`, `articulations`, `lyrics`, `tempos`, `dynamics` and `hairpins` of the
// page from its scene (which must hold its primitives). `tuning` is carried from page to page;
// `drawn` and `drawn_clef` hold one flag per staff (notation drawn as shapes; a drawn clef found).
void read_marks(const page::PageScene& scene, notation::PageNotation& page, std::optional<tab::Tuning>& tuning,
                const std::vector<bool>& drawn = {}, const std::vector<bool>& drawn_clef = {});

}  // namespace score_reader::staff_marks
