#pragma once
// The room message that plays a chord to the room, apart from the others (room_messages.hpp) for
// the files that make or read only it.
#include <string>

#include "shared/src/room_messages/record.hpp"

namespace shared::room_messages {

struct ChordAudition {
  std::string room_code;
  std::string sender;
  std::string chord_json;
  TESSALINE_ROOM_MESSAGE(ChordAudition, room_code, sender, chord_json)
};

}  // namespace shared::room_messages
