#pragma once
// The board's timed features, run each frame after the prologue and before the shortcuts: the
// hands-free camera and its pause key, the preferences key, the score map's probe and analysis,
// the hidden bars, the acoustic page turn, the audition verdicts, the players, the passage, score playback,
// the bar fixer's session, a lesson recap's replay and the rehearsal timeline. None of it waits.
//
// The camera, the listener, the practice aids and the preferences window are subsystems of their
// own that this object does not hold yet: each of their calls is made here, in its place and under
// its condition, through `TickHooks`, which does nothing until its owner sets it.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "client/src/frame/frame_step.hpp"
#include "client/src/app/tick_hooks.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/document_actions/timeline.hpp"
#include "client/src/document_actions/transposition.hpp"
#include "client/src/document_actions/transposition_engine.hpp"
#include "client/src/tools/tool_type.hpp"
#include "client/src/transposition/transposition.hpp"

namespace client::app {

// The transposition's own state is the ticks' base: its fields keep their names here
// (`transposition`, `transpose_engine`, `reading`, `read_from`), and the transposition's module
// is handed it alone.
struct TicksState : ::client::transposition::TranspositionState {
  document_actions::RehearsalTimeline timeline;
  document_actions::ScoreMapState score_map;
  // What reads a PDF's systems for the score map; none on this build, so no probe starts.
  std::shared_ptr<const document_actions::ScoreMapEngine> score_map_engine = document_actions::make_score_map_engine();
  bool preferences_open = false;
  TickHooks hooks;
};

}  // namespace client::app
