#pragma once
// The room message that points the room at a mark just added, apart from the others
// (room_messages.hpp) for the files that make or read only it.
#include <cstdint>
#include <string>

#include "shared/src/room_messages/record.hpp"

namespace shared::room_messages {

struct MarkupArrivalFlash {
  std::string room_code;
  std::string user;
  uint16_t page_index = 0;
  Point pos;
  std::string kind;
  TESSALINE_ROOM_MESSAGE(MarkupArrivalFlash, room_code, user, page_index, pos, kind)
};

}  // namespace shared::room_messages
