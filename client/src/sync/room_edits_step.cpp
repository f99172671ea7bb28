#include "client/src/sync/room_edits_step.hpp"

#include "client/src/frame/commands.hpp"
#include "client/src/sync/room_session.hpp"

namespace client::sync {

void install(RoomSession& session, const RoomEditsDeps& deps, frame::Registry& slots) {
  slots.bind("room edits", deps.host.get());
  slots.fill("room edits", [&session, deps](platform::shell::Frame&) {
    if (const std::string* code = deps->room_code()) broadcast_frame_changes(session, deps->document(), *code);
  });
  // A feature that changed the marks asks for them to leave now (the board's epilogue, a comment
  // posted): the send marks them sent, so the frame's own send above finds nothing left.
  slots.handle_at_once(frame::commands::Command::SendDocumentChanges, [&session, deps](const frame::commands::Queued&) {
    if (const std::string* code = deps->room_code()) (void)broadcast_crdt_update(session, deps->document(), *code);
  });
}

}  // namespace client::sync
