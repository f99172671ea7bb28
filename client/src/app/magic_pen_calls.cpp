// The magic pen's operations on the application object: the dial's tools as the settings keep
// them, and the dial's steps over the session the overlays keep for it (tools/magic_pen.hpp).
#include <optional>
#include <utility>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/history/history.hpp"
#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/tools/magic_pen.hpp"
#include "client/src/ui/rails.hpp"

namespace client::app {

namespace mp = tools::magic_pen;

// The tools on the magic pen's dial, as the object holds them, the guitar's own only while its
// rail is shown.
std::vector<model::ToolType> PdfViewerApp::active_magic_pen_tools() const {
  return mp::offered_tools(magic_pen_tools, rails->shown[0]);
}

void PdfViewerApp::set_magic_pen_tools(std::vector<model::ToolType> list) {
  history->config.magic_pen_tools = mp::ids_from_tools(list);
  history->save();
  magic_pen_tools = std::move(list);
}

bool PdfViewerApp::open_magic_pen_dial(std::uint16_t page, float x, float y) {
  return overlays::parts::with_magic_pen(
      *this, [&](mp::MagicPenSession& s, mp::PenHost& h) { return mp::open_magic_pen_dial(s, h, page, x, y); });
}

void PdfViewerApp::pick_magic_pen_tool(model::ToolType tool) {
  overlays::parts::with_magic_pen(*this, [&](mp::MagicPenSession& s, mp::PenHost& h) {
    mp::pick_magic_pen_tool(s, h, tool);
    return true;
  });
}

bool PdfViewerApp::place_magic_pen_stamp(std::size_t slot) {
  return overlays::parts::with_magic_pen(
      *this, [&](mp::MagicPenSession& s, mp::PenHost& h) { return mp::place_magic_pen_stamp(s, h, slot); });
}

bool PdfViewerApp::finish_magic_pen(model::ToolType tool, std::optional<tools::SelectedItem> target) {
  return overlays::parts::with_magic_pen(*this, [&](mp::MagicPenSession& s, mp::PenHost& h) {
    return mp::finish_magic_pen(s, h, tool, std::move(target));
  });
}

// The input is the pointer and keys the overlays read once at the start of this frame.
void PdfViewerApp::magic_pen_frame() {
  const overlays::OverlaysFrameState& o = overlays::frame_state(*this);
  mp::FrameInput in;
  in.any_down = o.pointer.any_down;
  in.any_pressed = o.pointer.any_pressed;
  in.any_released = o.pointer.any_released;
  in.dragging = o.pointer.dragging;
  in.escape = o.pointer.escape;
  overlays::parts::with_magic_pen(*this, [&in](mp::MagicPenSession& s, mp::PenHost& h) {
    mp::magic_pen_frame(s, h, in);
    return true;
  });
}

}  // namespace client::app
