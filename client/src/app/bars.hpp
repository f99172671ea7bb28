#pragma once
// The bars around the board: the toolbox strip across the top, the options bar with the row of
// the tool in hand (or of the Mover's selection) and its tip pill, and the bottom bar with the
// page keys. Each frame they read the application and carry out what the user did in them.
#include "client/src/frame/frame_step.hpp"

namespace client::toolbox {
struct Deps;
}

namespace client::app {

struct BarsState;

extern template struct StateFree<BarsState>;

namespace bars {
// The bars' state, made and freed in this module's file (app/bars_state.hpp).
OwnedState<BarsState> make_state();
// Frame steps, after the chrome has begun its registry.
void toolbox_strip(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void options_bar(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void bottom_bar(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
// What the top strip reads of the application and asks of it, bound to it.
toolbox::Deps toolbox_deps(PdfViewerApp& app);
}  // namespace bars

}  // namespace client::app
