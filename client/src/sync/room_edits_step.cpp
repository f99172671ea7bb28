#include "client/src/sync/room_edits_step.hpp"

#include "client/src/sync/room_session.hpp"

namespace client::sync {

void install(RoomSession& session, const RoomEditsDeps& deps, frame::Registry& slots) {
  slots.fill("room edits", [&session, deps](platform::shell::Frame&) {
    if (const std::string* code = deps.room_code()) broadcast_frame_changes(session, deps.document(), *code);
  });
}

}  // namespace client::sync
