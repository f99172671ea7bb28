#pragma once
// The room-share pictures' views and states: the set-up form's and the hosted room's live panel's
// (room_share_screens_scene.cc), built in a file of their own beside the picture program.
#include "client/src/start_page/room_share.hpp"

namespace room_share_scene {

// A workshop with one student picked, two recent collaborators and typed names.
client::start_page::RoomShareView compose_view();
client::start_page::RoomShareState compose_state();
// A hosted room: people with their buttons, a presenter request, sent invitations, the student form.
client::start_page::RoomShareView live_view();
client::start_page::RoomShareState live_state();

}  // namespace room_share_scene
