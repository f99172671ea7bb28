#pragma once
// The adding of pages' step of the frame and the making of its state, for the file that lists the
// steps and makes the application object: the names only, without the state's definition
// (pages.hpp).
#include "client/src/frame/frame_step.hpp"

namespace client::app {

struct PagesState;

extern template struct StateFree<PagesState>;

namespace pages {

// The state at start, freed by StateFree<PagesState> (app/pages.cpp).
OwnedState<PagesState> make_state();

// Frame step: draws the dialogs and carries out their answers.
void step(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);

}  // namespace pages
}  // namespace client::app
