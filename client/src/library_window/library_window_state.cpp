// What the score library's window keeps between frames, made and ended: its state is made for the
// application and saves the library's last changes when it ends.
#include "client/src/library_window/library_window_state.hpp"

#include "client/src/library_window/library_window.hpp"
#include "client/src/document_actions/library_port.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/library/manager.hpp"
#include "client/src/library/thumbnails.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::library_window {

LibraryWindowState::LibraryWindowState() = default;

OwnedState<LibraryWindowState> make_state() {
  return OwnedState<LibraryWindowState>(new LibraryWindowState());
}
// The last changes are written before the program ends.
LibraryWindowState::~LibraryWindowState() {
  if (runtime.manager) (void)runtime.manager->save_if_dirty();
}

}  // namespace client::library_window

namespace client::frame {
template struct StateFree<library_window::LibraryWindowState>;
}  // namespace client::frame
