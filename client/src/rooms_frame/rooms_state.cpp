// The rooms' state made and freed: apart from the rooms' steps, as its destruction compiles that
// of every part of the rooms.
#include "client/src/rooms_frame/rooms.hpp"

#include <memory>
#include <utility>

// The parts of the rooms that rooms.hpp only names.
#include "client/src/pdf/loader.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/rooms/student_controller.hpp"

#include "client/src/rooms_frame/room_share_state.hpp"

namespace client::rooms_frame {

RoomsState::~RoomsState() = default;

RoomsState::RoomsState()
    : share(room_share::make_window()), students(std::make_unique<::client::rooms::StudentController>()) {
  auto [tx, rx] = base::channel<RoomStatuses>();
  room_status_tx = std::move(tx);
  room_status_rx = std::move(rx);
}

}  // namespace client::rooms_frame
