#include "score_reader/src/staff_marks/marks.hpp"

#include "score_reader/src/staff_marks/articulations.hpp"
#include "score_reader/src/staff_marks/dynamics.hpp"
#include "score_reader/src/staff_marks/hairpins.hpp"
#include "score_reader/src/staff_marks/harmony.hpp"
#include "score_reader/src/staff_marks/lyrics.hpp"
#include "score_reader/src/staff_marks/tempo.hpp"

namespace score_reader::staff_marks {

void read_marks(const page::PageScene& scene, notation::PageNotation& page, std::optional<tab::Tuning>& tuning,
                const std::vector<bool>& drawn, const std::vector<bool>& drawn_clef) {
  if (!scene.prims) return;
  const auto& prims = *scene.prims;
  // The tablature check comes first: it may change the bars the other readers attach to, and
  // the lyrics reader leaves out text that lies on a tablature staff.
  page.tabs = tab::check(scene, page.measures, tuning, drawn, drawn_clef);
  page.chords = harmony::page_chords(prims, scene.marks, page);
  page.articulations = articulations::page_articulations(prims, page);
  page.lyrics = lyrics::page_lyrics(prims, page);
  page.tempos = tempo::page_tempos(prims, page.staves);
  page.dynamics = dynamics::page_dynamics(prims, page);
  page.hairpins = hairpins::page_hairpins(prims, page);
}

}  // namespace score_reader::staff_marks
