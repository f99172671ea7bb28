#pragma once
// What a subsystem's state header needs to declare its steps of the frame and of the start
// without the application object's header: the names only. It holds no subsystem's members, so
// every floor of the client may include it.
#include <memory>

namespace platform::shell {
class Frame;
}

namespace client::app {

class PdfViewerApp;
struct AppServices;

// One step of the frame update, or of the seeding at start (which ignores the frame).
using FrameStep = void (*)(PdfViewerApp& app, platform::shell::Frame& frame, AppServices& services);

// Frees a state in the state's own file, which alone sees its definition. That file defines the
// call for its state, and makes the state too (board_step.hpp, modals.hpp).
template <class T>
struct StateFree {
  void operator()(T* state) const;
};
template <class T>
using OwnedState = std::unique_ptr<T, StateFree<T>>;

}  // namespace client::app
