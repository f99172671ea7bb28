#pragma once
// The start page's steps of the frame, the making of its state and where it drew its settings
// button, for the files that do not reach the state itself (start_step.hpp).
#include "client/src/frame/frame_step.hpp"

namespace client::theme {
struct Rect;
}

namespace client::app {

struct StartPageState;

extern template struct StateFree<StartPageState>;

namespace start {

// The state at start, freed by StateFree<StartPageState> (app/start_page_state.cpp).
OwnedState<StartPageState> make_state();

// Where the last frame drew the start page's settings button (app/start_page_state.cpp).
theme::Rect settings_button(const PdfViewerApp& app);

// Frame step: the start page, drawn over the whole window while no score and no room is open.
void start_page(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
// Frame step: hosts the pending score once it is open, as a room open to anyone with its code.
void host_pending_score(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);

}  // namespace start
}  // namespace client::app
