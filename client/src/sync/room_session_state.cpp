// Makes and frees the room connection's state for the application object: apart from the
// session's own files, as its destruction compiles that of the connection, the link and the
// arrival watch.
#include "client/src/frame/state_free.hpp"
#include "client/src/sync/room_edits_step.hpp"
#include "client/src/sync/room_session.hpp"

namespace client::frame {
template struct StateFree<sync::RoomSession>;
}  // namespace client::frame

namespace client::sync {

// Not connected to any room until a room is hosted or joined.
frame::OwnedState<RoomSession> make_session() {
  return frame::OwnedState<RoomSession>(new RoomSession());
}

}  // namespace client::sync
