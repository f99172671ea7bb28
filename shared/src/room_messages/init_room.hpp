#pragma once
// The room message that opens a room with its PDF and first document state, apart from the
// others (room_messages.hpp) for the files that make only it.
#include <optional>
#include <string>

#include "shared/src/room_messages/record.hpp"

namespace shared::room_messages {

struct InitRoom {
  std::string room_code;
  Bytes pdf_bytes;
  Bytes initial_crdt_state;
  std::optional<std::string> auth_token;
  std::optional<std::string> client_version;
  TESSALINE_ROOM_MESSAGE(InitRoom, room_code, pdf_bytes, initial_crdt_state, auth_token, client_version)
};

}  // namespace shared::room_messages
