#pragma once
// What applying the room's messages is handed of the application (room_network/), for the file
// that installs the features; and what the step the session installs reads, through which the
// frame's own edits leave (client/src/sync/room_edits_step.hpp).
#include "client/src/frame/frame_step.hpp"
#include "client/src/room_network/room_network.hpp"
#include "client/src/sync/room_edits_step.hpp"

namespace client::app::room_network_calls {

room_network::Deps deps(PdfViewerApp& app);
sync::RoomEditsDeps room_edits_deps(PdfViewerApp& app);

}  // namespace client::app::room_network_calls
