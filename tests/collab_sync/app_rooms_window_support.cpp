// What a whole-room participant's window shows (the board's toasts, the toast of who joined or
// left) and the board calls it is asked for, and how often its room connection connected.
#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "tests/collab_sync/room_queue.hpp"
#include "tests/collab_sync/app_rooms_support.hpp"
#include "client/src/frame/commands.hpp"

namespace tests::app_rooms {

const std::vector<std::string>& Participant::toasts() const { return app->board->toasts; }

void Participant::defer(client::app::commands::Command command) { app->commands->push(command); }

const client::ui::chrome::ParticipantToast* Participant::participant_toast() const {
  return app->chrome->participant ? &*app->chrome->participant : nullptr;
}

std::uint64_t Participant::connects() const { return app->room->link->seen_connects; }

std::vector<shared::room_messages::MessagePayload> Participant::waiting() const {
  return tests::collab_sync::waiting_messages(*app->room->link);
}

}  // namespace tests::app_rooms
