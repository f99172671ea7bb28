#pragma once
// A room message as the network thread hands it to the frame.
#include <memory>
#include <utility>

#include "shared/src/audition_room/audition_room.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace client::sync {

// A message as it arrived, with what the network thread already read out of it so that the
// frame need not: the room audition state inside an AuditionState, read and bounded (empty for
// any other message, and for a state that does not read or exceeds the bounds).
struct Arrival {
  Arrival(shared::room_messages::MessagePayload m = {}) : message(std::move(m)) {}  // NOLINT: a message alone arrives as it is
  shared::room_messages::MessagePayload message;
  std::shared_ptr<const shared::audition_room::RoomAuditionState> audition;
};

// The message as it arrives, with its audition state read.
Arrival read_arrival(shared::room_messages::MessagePayload message);

}  // namespace client::sync
