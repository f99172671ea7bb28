#pragma once
// What the board's tools keep between frames: the page tools and their gestures, the eraser's
// question, the selection, the state written beside the document, and the instrument tools.
#include <memory>
#include <optional>

#include "client/src/frame/frame_step.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/page_response_gui.hpp"
#include "client/src/tools/page_tools.hpp"
#include "client/src/tools/selected_item.hpp"

namespace client::sidecar {
struct SidecarState;
}

namespace client::instrument_frame {
struct InstrumentTools;
}

namespace client::frame {
extern template struct StateFree<sidecar::SidecarState>;
extern template struct StateFree<instrument_frame::InstrumentTools>;
}  // namespace client::frame

namespace client::board {

using frame::OwnedState;
using instrument_frame::InstrumentTools;

struct BoardTools {
  BoardTools();
  ~BoardTools();

  tools::PageTools page;
  tools::PageGestureMemory gestures;
  tools::OwnerErase owner_erase;
  std::optional<tools::SelectedItem> selection;
  // The tools keep a state beside the document as they write; the document is what is shown,
  // saved and shared (sidecar_state.hpp). Never empty.
  OwnedState<sidecar::SidecarState> written;
  // The instrument and notation tools' memory between frames (instrument_frame/instrument_tools_state.hpp). Never
  // empty.
  OwnedState<InstrumentTools> instruments;
};

}  // namespace client::board

// The application's files name the tools' state as their own until they leave app/.
namespace client::app {
using ::client::board::BoardTools;
using ::client::instrument_frame::InstrumentTools;
}  // namespace client::app
