#pragma once
// The passage audition's memory between frames: the passage selected, its player, the masking
// tape sounding and the word left after a verdict.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "client/src/audio/score_player.hpp"
#include "client/src/notation_tools/passage.hpp"
#include "client/src/notation_tools/verdict_rows.hpp"

namespace client::app {

struct PassageAudition {
  std::optional<notation_tools::passage::Passage> passage;
  // A selection made before the score was read: built once the reading is there.
  std::optional<std::pair<std::uint16_t, std::array<float, 4>>> waiting;
  std::unique_ptr<audio::ScorePlayer> player;
  // A tapped note sounding alone.
  std::unique_ptr<audio::ScorePlayer> note_player;
  // The notes hidden under a masking tape, sounding: the tape and its player.
  std::optional<std::string> playing_tape;
  std::unique_ptr<audio::ScorePlayer> tape_player;
  // A word at a bar after a verdict was sent without its card ("Thanks — noted"); it goes with a
  // new selection, the end of the audition or another document.
  std::optional<notation_tools::audition::RowsNote> verdict_note;
};

}  // namespace client::app
