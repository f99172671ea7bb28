#pragma once
// The host's passage audition as a live room hears it: the whole state of the host's audition
// and one note the host tapped, each a compact JSON text inside a room message; who hears the
// host's audition; and what a participant keeps of the latest state it received, with its own
// mute of it. Pure values: no threads, no input or output.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/fields.hpp"
#include "shared/src/audition/dial_keyframe.hpp"
#include "shared/src/score_audio/instrument_choice.hpp"
#include "shared/src/score_audio/score_synth.hpp"

namespace shared::audition_room {

using score_audio::PlaybackInstrument;
using score_audio::ScoreNote;

// Who hears the host's audition: only the host, the room (the host's own device silent), or both.
enum class AuditionAudience : std::uint8_t { JustMe, Room, Both };
TESSALINE_ENUM(AuditionAudience, JustMe, Room, Both)

struct RoomAuditionState {
  std::string sender;
  bool running = false;  // playing or paused; false once the host stopped or cleared it
  bool is_paused = false;
  std::uint16_t bpm = 0;  // 0 without a passage
  float speed = 1.0f;
  PlaybackInstrument instrument = PlaybackInstrument::Piano;
  std::vector<ScoreNote> notes;                      // empty unless running
  std::vector<audition::DialKeyframe> keyframes;     // empty unless running
  std::uint64_t page_index = 0;
  float elapsed_secs = 0;  // the host's position in the passage
  TESSALINE_RECORD(RoomAuditionState, sender, running, is_paused, bpm, speed, instrument, notes, keyframes, page_index,
                   elapsed_secs)
  bool operator==(const RoomAuditionState&) const = default;

  // Compact, keys in declaration order. A speed or position that is not finite is written as
  // 1.0 and 0, so that no receiver refuses the state over a null.
  std::string to_json() const;
  // Strict: any reader error gives nothing.
  static std::optional<RoomAuditionState> from_json(std::string_view text);
};

struct RoomAuditionNoteTap {
  std::string sender;
  std::uint64_t page_index = 0;
  std::uint8_t midi = 0;  // as it sounds
  std::string pitch_name;  // as shown on the host's page
  float waypoint_x = 0, waypoint_y = 0;
  PlaybackInstrument instrument = PlaybackInstrument::Piano;
  float onset_secs = 0;
  TESSALINE_RECORD(RoomAuditionNoteTap, sender, page_index, midi, pitch_name, waypoint_x, waypoint_y, instrument,
                   onset_secs)
  bool operator==(const RoomAuditionNoteTap&) const = default;

  std::string to_json() const;
  static std::optional<RoomAuditionNoteTap> from_json(std::string_view text);
};

// The most a received state may ask of a player before one is started for it.
inline constexpr std::size_t kMostNotes = 4096;
inline constexpr float kLongestSecs = 600.0f;
// Whether a state stays within those bounds: at most 4,096 notes, a tempo of 30 to 360 and every
// note and the held end over within ten minutes. A state that is not running always is.
bool within_bounds(const RoomAuditionState& state);

// A peer's state as a room message carries it, read and bounded, under the message's sender (the
// name inside the state is never taken): none when the text does not read or the state exceeds
// the bounds. The network thread reads it as the message arrives, so that the frame does not.
std::shared_ptr<const RoomAuditionState> read_peer_state(std::string_view json, std::string sender);

// What a participant keeps of the host's audition.
struct RoomAuditionTracker {
  // Shared with the player that plays it: a state of thousands of notes is kept once.
  std::shared_ptr<const RoomAuditionState> latest;
  bool peer_muted = false;

  // Adopts a received state; a mute lasts while the host's audition keeps running.
  void receive_state(std::shared_ptr<const RoomAuditionState> state);
  void clear();
};

}  // namespace shared::audition_room
