// The start page's state is made and freed here, and read for the calls of start_page_frame.hpp.
#include "client/src/app/start_step.hpp"

#include "client/src/app/app.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::app {

namespace start {
OwnedState<StartPageState> make_state() { return OwnedState<StartPageState>(new StartPageState()); }
theme::Rect settings_button(const PdfViewerApp& app) { return app.start->layout.settings; }
}  // namespace start

template struct StateFree<StartPageState>;

}  // namespace client::app
