#pragma once
// The room messages of the shared metronome (its state, a participant's mute, its pulse), apart
// from the others (room_messages.hpp) for the files that make or read only them.
#include <cstdint>
#include <string>

#include "shared/src/metronome/metronome_audience.hpp"
#include "shared/src/metronome/metronome_config.hpp"
#include "shared/src/room_messages/record.hpp"

namespace shared::room_messages {

struct MetronomeState {
  std::string room_code;
  std::string user;
  bool running = false;
  uint16_t bpm = 0;
  uint8_t beats = 0;
  metronome::MetronomeSound sound = metronome::MetronomeSound::Woodblock;
  bool accent = false;
  metronome::MetronomeAudience audience = metronome::MetronomeAudience::JustMe;
  uint64_t beat_index = 0;
  TESSALINE_ROOM_MESSAGE(MetronomeState, room_code, user, running, bpm, beats, sound, accent, audience, beat_index)
};
struct MetronomeMute {
  std::string room_code;
  std::string user;
  bool muted = false;
  TESSALINE_ROOM_MESSAGE(MetronomeMute, room_code, user, muted)
};
struct MetronomePulse {
  std::string room_code;
  std::string user;
  std::string pulse_json;
  TESSALINE_ROOM_MESSAGE(MetronomePulse, room_code, user, pulse_json)
};

}  // namespace shared::room_messages
