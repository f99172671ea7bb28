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

namespace client::app {

// How long after a score opens its reading starts in the background.
inline constexpr double kReadScoreAfterSeconds = 1.5;

struct TicksState {
  document_actions::RehearsalTimeline timeline;
  document_actions::ScoreMapState score_map;
  // What reads a PDF's systems for the score map; none on this build, so no probe starts.
  std::shared_ptr<const document_actions::ScoreMapEngine> score_map_engine = document_actions::make_score_map_engine();
  // The printed score in another key: its state, the engine that moves the notes and the score's
  // reading it works from (none until the score is read).
  document_actions::Transposition transposition;
  std::shared_ptr<document_actions::TransposeEngine> transpose_engine = document_actions::make_transpose_engine();
  std::shared_ptr<const document_actions::Reading> reading;
  // The document (its generation) whose score is read from when (frame clock, seconds).
  std::optional<std::pair<std::uint64_t, double>> read_from;
  bool preferences_open = false;
  TickHooks hooks;
};

}  // namespace client::app
