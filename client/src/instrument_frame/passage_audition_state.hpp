#pragma once
// The passage audition's memory between frames: the passage selected, its player, the masking
// tape sounding and the word left after a verdict.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/src/instrument_frame/audition_room_state.hpp"
#include "client/src/audio/score_player.hpp"
#include "platform/src/shell/app.hpp"
#include "shared/src/audition/passage.hpp"
#include "client/src/tools/verdict_rows.hpp"

namespace client::instrument_frame {

struct PassageAudition {
  std::optional<shared::audition::AuditionPassage> passage;
  // A selection made before the score was read: built once the reading is there.
  std::optional<std::pair<std::uint16_t, std::array<float, 4>>> waiting;
  // What the passage's reading was made of (bar_fixer::audition_reading_stamp) when it was built:
  // another stamp in a frame rebuilds it, and it sounds again when it was sounding.
  std::vector<std::string> reading_stamp;
  bool start_when_built = false;
  // The player's second kept while no sound is produced (paused or stopped).
  float position_secs = 0;
  std::unique_ptr<audio::ScorePlayer> player;
  // A tapped note sounding alone.
  std::unique_ptr<audio::ScorePlayer> note_player;
  // The notes hidden under a masking tape, sounding: the tape and its player.
  std::optional<std::string> playing_tape;
  std::unique_ptr<audio::ScorePlayer> tape_player;
  // A word at a bar after a verdict was sent without its card ("Thanks — noted"); it goes with a
  // new selection, the end of the audition or another document.
  std::optional<::client::tools::audition_verdict::RowsNote> verdict_note;
  // Who hears this user's audition in a room; the host's audition as played here, and what this
  // participant keeps of the host's states with its own mute.
  shared::audition_room::AuditionAudience audience = shared::audition_room::AuditionAudience::JustMe;
  std::optional<audition_room::RemoteAudition> remote;
  shared::audition_room::RoomAuditionTracker tracker;
  // The last tapped note, shown and followed for its hold.
  struct Tap {
    std::string name;
    platform::shell::Instant since;
    float hold = 1.25f;
    std::uint64_t page = 0;
    float x = 0, y = 0;
  };
  std::optional<Tap> tap;
  // The doubtful bar the user marked in the selection (its staff, and its number among that
  // staff's measures of the page); a click on it again takes the mark off.
  struct FocusedBar {
    bool on = false;
    std::uint32_t staff = 0, bar = 0;
    bool operator==(const FocusedBar&) const = default;
  };
  FocusedBar focused_bar;
  std::uint8_t tap_midi = 0;
  std::uint64_t tap_serial = 0;
  bool takes_room_messages = false;
};

}  // namespace client::instrument_frame
