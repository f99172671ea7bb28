// Makes and frees the room connection's state for the application object: the one file besides
// the sync module's own that needs its definition to do so.
#include "client/src/app/app.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::app {

template struct StateFree<sync::RoomSession>;

OwnedState<sync::RoomSession> make_room_session() { return OwnedState<sync::RoomSession>(new sync::RoomSession()); }

}  // namespace client::app
