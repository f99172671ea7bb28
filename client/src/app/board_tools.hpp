#pragma once
// The tool in hand acting on the pages shown: each page's input of the frame, as the toolkit saw
// it, goes through the page tools (ink, texts, pins, slurs, voice marks, rubber bands, the Mover
// and the Eraser), and what they are drawing is painted with the page's marks.
#include <memory>
#include <optional>

#include "client/src/app/instrument_step.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/hit_test.hpp"
#include "client/src/tools/page_response_gui.hpp"
#include "client/src/tools/page_tools.hpp"
#include "client/src/tools/selected_item.hpp"

namespace platform::shell {
class Frame;
}

namespace client::app {

class PdfViewerApp;

struct BoardTools {
  tools::PageTools page;
  tools::PageGestureMemory gestures;
  tools::OwnerErase owner_erase;
  // The eraser's decoded records, for the document they were read from.
  std::unique_ptr<tools::MarkCache> hits;
  const platform::crdt::Doc* hits_doc = nullptr;
  std::optional<tools::SelectedItem> selection;
  // The tools keep a state beside the document as they write; the document is what is shown,
  // saved and shared.
  sidecar::SidecarState written;
  // The instrument and notation tools' memory between frames.
  InstrumentTools instruments;
};

// Who the user is to the marks right now: their name, their role in the room, the authors they
// blocked. What the board shows, moves and deletes is decided by it.
tools::AccessContext access_of(const PdfViewerApp& app);

// One page's tools for this frame, from inside the board's window.
void run_page_tools(PdfViewerApp& app, const canvas::paint::PagePlacement& placement, const theme::Rect& shown,
                    canvas::paint::MarksInProgress& drawing);

}  // namespace client::app
