#pragma once
// What a subsystem's state header needs to declare its calls over the application object without
// the object's header: the names only, and the owning pointer a state is held by. It holds no
// subsystem's members, so every floor of the client may include it. The frame's steps themselves
// are frame::Step (registry.hpp), which names no application.
#include <memory>

namespace platform::shell {
class Frame;
}

namespace client::app {
class PdfViewerApp;
struct AppServices;
}  // namespace client::app

namespace client::frame {

// Frees a state in the state's own file, which alone sees its definition. That file defines the
// call for its state, and makes the state too (board_step.hpp, app/modals_calls.hpp).
template <class T>
struct StateFree {
  void operator()(T* state) const;
};
template <class T>
using OwnedState = std::unique_ptr<T, StateFree<T>>;

}  // namespace client::frame
