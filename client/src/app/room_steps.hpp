#pragma once
// The room connection's frame step that reads the whole object, apart from its state
// (client/src/sync/room_session.hpp), for the file that lists the steps; the frame's own edits
// leave through the step the session installs (client/src/sync/room_edits_step.hpp).
#include "client/src/frame/frame_step.hpp"

namespace client::sync {

// Before the board, every message from the room is applied (a new connection announced first).
void drain_network(app::PdfViewerApp& app, platform::shell::Frame& frame, app::AppServices& services);

}  // namespace client::sync
