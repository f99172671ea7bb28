#pragma once
// The room connection's state as the application makes it, and the room's edits step: at the end
// of a frame that changed the annotation document in a room, the room is sent the frame's
// changes, once.
#include <functional>
#include <string>

#include "client/src/frame/frame_step.hpp"
#include "client/src/frame/registry.hpp"

namespace platform::crdt {
class Doc;
}

namespace client::sync {

struct RoomSession;
}  // namespace client::sync
namespace client::frame {
extern template struct StateFree<sync::RoomSession>;
}  // namespace client::frame

namespace client::sync {

// The room connection's state, never empty (room_session_state.cpp).
frame::OwnedState<RoomSession> make_session();

struct RoomEditsDeps {
  // The code of the room the board shows, or null outside a room.
  std::function<const std::string*()> room_code;
  // The annotation document the frame edited (it changes when another score opens).
  std::function<platform::crdt::Doc&()> document;
};

// Fills the "room edits" slot, and carries out at once SendDocumentChanges.
void install(RoomSession& session, const RoomEditsDeps& deps, frame::Registry& slots);

}  // namespace client::sync
