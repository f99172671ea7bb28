#pragma once
// What a window's room connection has received and no frame has taken yet, for the room tests'
// participants: a test waits for the messages themselves before the one frame that must take
// them, instead of sleeping for a time a loaded machine may outrun.
#include <vector>

#include "client/src/sync/room_link.hpp"

namespace tests::collab_sync {

// The messages waiting in the link's incoming channel, in arrival order (copies: none is taken).
inline std::vector<shared::room_messages::MessagePayload> waiting_messages(const client::sync::RoomLink& link) {
  std::vector<shared::room_messages::MessagePayload> out;
  if (!link.net_rx) return out;
  link.net_rx->queued_matching([&](const client::sync::Arrival& a) {
    out.push_back(a.message);
    return true;
  });
  return out;
}

}  // namespace tests::collab_sync
