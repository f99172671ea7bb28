/*
 * Reads the pointer and steps the drag of a handle through press, arming, tracking and end. The
 * records are shared between areas, so each call changes only a press or drag its own area holds,
 * apart from claiming a new one.
 */
#include "client/src/canvas/score_dial/score_dial.hpp"

#include <imgui.h>

namespace client::canvas::score_dial {

DialPointer read_pointer() {
  const ImGuiIO& io = ImGui::GetIO();
  DialPointer p;
  p.at = {io.MousePos.x, io.MousePos.y};
  // Any mouse button counts, so the pointer is down until the last one is released.
  for (int b = 0; b < ImGuiMouseButton_COUNT; ++b) {
    p.pressed = p.pressed || io.MouseClicked[b];
    p.down = p.down || io.MouseDown[b];
  }
  return p;
}

HandleFrame handle_step(HandleRecords& r, std::uint32_t area, const std::optional<theme::Rect>& box,
                        const DialPointer& pointer, bool drag_started, bool dragging) {
  HandleFrame out;
  const bool over = box && box->contains(pointer.at);
  if (pointer.pressed) {
    if (over)
      r.handle_press = area;
    else if (r.handle_press == area)
      r.handle_press.reset();
  }
  if (!pointer.down && r.handle_press == area) {
    // The release of a press on the handle is not a click for the page's tools.
    r.handle_press.reset();
    out.skip_tools = true;
  }
  // Read before arming, so a drag begun in this call is not also tracked or ended by it.
  const bool owned = r.state != HandleState::None && r.owner == area;
  if (drag_started && r.handle_press == area) {
    r.state = HandleState::Armed;
    r.owner = area;
    out.armed = true;
    out.cursor = HandleCursor::Grabbing;
  } else if (owned && dragging) {
    out.track = true;
    out.cursor = HandleCursor::Grabbing;
  } else if (owned) {
    // Clearing the state here also keeps the ownership test below from holding back the tools.
    r.state = HandleState::None;
    out.ended = true;
  }
  if (r.state != HandleState::None && r.owner == area) out.skip_tools = true;
  if (over && !pointer.down && out.cursor == HandleCursor::None) out.cursor = HandleCursor::Grab;
  return out;
}

}  // namespace client::canvas::score_dial
