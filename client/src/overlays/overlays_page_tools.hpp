#pragma once
// The overlays' step just before one page's tools run, on the overlays' per-page state with what it
// reads of the rest of the application, gathered afresh for each page; the board's tools' page
// hooks it sets, and the chord-diagram editor it opens, come with it.
#include <array>
#include <cstdint>
#include <string>

#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/tool_type.hpp"

namespace client::tools {
struct PageToolInput;
class HitSearch;
}
namespace platform::crdt {
class Doc;
}

namespace client::board {
struct BoardTools;
}  // namespace client::board
namespace client::overlays {

using board::BoardTools;

struct OverlaysPageToolsInputs {
  // The tool in hand, the document (none without one), and, for the Text and chord-diagram tools
  // (which look for the user's own mark under a press), who may move what and this user.
  tools::ToolType tool = tools::ToolType::None;
  const platform::crdt::Doc* doc = nullptr;
  tools::AccessContext access;
  std::string me;
};

// What the step asks of the overlays' parts that still see the whole application; the
// application implements every call.
class OverlaysPageToolsCalls {
 public:
  virtual ~OverlaysPageToolsCalls() = default;
  // The chord-diagram editor on a new diagram with its corner at a page point (view frame, 0..1).
  virtual void open_fretboard_editor(std::uint16_t page, std::array<float, 2> at) const = 0;
  // Whether a covering tape this user sees lies under a page point (0..1; the page on screen and
  // the zoom).
  virtual bool tape_down_at(std::uint16_t page, std::array<float, 2> at, float screen_width, float screen_height,
                            float zoom) const = 0;
};

namespace page_tools {

// Marks the pointer as over the user's own text when the Text tool presses on one, sets the board's
// tools' barre and dial hooks for the page, and gives the tool the page tools run
// (app/overlays_calls.hpp).
tools::ToolType before_page_tools(OverlaysFrameState& o, const OverlaysPageToolsInputs& in, BoardTools& t,
                                  const tools::HitSearch& hits, tools::PageToolInput& page);

// The chord-diagram tool's free click, a block of the page tools: its editor opens at the press on
// a new diagram, unless a diagram the user may take up lies there or an editor is open.
void chord_diagram_click(OverlaysFrameState& o, const OverlaysPageToolsInputs& in,
                         const OverlaysPageToolsCalls& calls, const BoardTools& t, const tools::HitSearch* hits,
                         const tools::PageToolInput& page);

}  // namespace page_tools

}  // namespace client::overlays
