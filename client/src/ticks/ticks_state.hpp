#pragma once
// What the board's timed features keep between frames: the rehearsal timeline, the score map,
// the transposition and whether the preferences window is open (the timed features pause for it).
// The features themselves are in ticks.hpp.
#include <memory>

#include "client/src/document_actions/score_map.hpp"
#include "client/src/document_actions/timeline.hpp"
#include "client/src/transposition/transposition.hpp"

namespace client::ticks {

// The transposition's own state is the ticks' base: its fields keep their names here
// (`transposition`, `transpose_engine`, `reading`, `read_from`), and the transposition's module
// is handed it alone.
struct TicksState : ::client::transposition::TranspositionState {
  document_actions::RehearsalTimeline timeline;
  document_actions::ScoreMapState score_map;
  // What reads a PDF's systems for the score map; none on this build, so no probe starts.
  std::shared_ptr<const document_actions::ScoreMapEngine> score_map_engine = document_actions::make_score_map_engine();
  bool preferences_open = false;
};

}  // namespace client::ticks
