#pragma once
// The room connection's state as the application makes it, and the room's edits step: at the end
// of a frame that changed the annotation document in a room, the room is sent the frame's
// changes, once.
#include <memory>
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

// What the room's edits step reads of the others, bound once when it is installed; the
// application implements every call.
class RoomEditsHost {
 public:
  virtual ~RoomEditsHost() = default;
  // The code of the room the board shows, or null outside a room.
  virtual const std::string* room_code() const = 0;
  // The annotation document the frame edited (it changes when another score opens).
  virtual platform::crdt::Doc& document() const = 0;
};

struct RoomEditsDeps {
  std::shared_ptr<const RoomEditsHost> host;
  const RoomEditsHost* operator->() const { return host.get(); }
};

// Fills the "room edits" slot, and carries out at once SendDocumentChanges.
void install(RoomSession& session, const RoomEditsDeps& deps, frame::Registry& slots);

}  // namespace client::sync
