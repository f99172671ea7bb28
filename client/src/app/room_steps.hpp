#pragma once
// The room connection's two frame steps, apart from its state (client/src/sync/room_session.hpp), for the file
// that lists the steps.
#include "client/src/frame/frame_step.hpp"

namespace client::sync {

// Before the board, every message from the room is applied (a new connection announced first);
// after the board, the frame's own edits leave in one update.
void drain_network(app::PdfViewerApp& app, platform::shell::Frame& frame, app::AppServices& services);
void send_frame_changes(app::PdfViewerApp& app, platform::shell::Frame& frame, app::AppServices& services);

}  // namespace client::sync
