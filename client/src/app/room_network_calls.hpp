#pragma once
// What applying the room's messages is handed of the application (room_network/), for the file
// that installs the features; the frame's own edits leave through the step the session installs
// (client/src/sync/room_edits_step.hpp).
#include "client/src/frame/frame_step.hpp"
#include "client/src/room_network/room_network.hpp"

namespace client::app::room_network_calls {

room_network::Deps deps(PdfViewerApp& app);

}  // namespace client::app::room_network_calls
