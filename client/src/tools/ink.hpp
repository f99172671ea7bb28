#pragma once
// Freehand ink with the Pen, the Highlighter and the Magic Pen: a stroke starts with a drag,
// grows by points at least 2 screen points apart (or rules a straight line, snapped to 45° with
// Shift), is shown live to a room under the "live_draw" origin, and is stored when the drag ends
// in one ordinary (undoable) transaction. A click with the Pen leaves a dot.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "client/src/model/marks.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/tools/page_input.hpp"
#include "client/src/tools/selected_item.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::tools {

namespace crdt = platform::crdt;

inline constexpr const char* kLiveDrawOrigin = "live_draw";

struct InkStyle {
  model::Color color = {0, 0, 0, 255};
  float thickness = 2.0f;
};

// What the ink tools keep between frames.
struct InkState {
  std::optional<model::StrokeData> stroke;  // the stroke being drawn
  std::optional<std::string> last_placed;   // the id of the last stored stroke
  bool straight_pen = false;
  bool straight_highlighter = false;
  bool straight_magic_pen = false;
  bool straight(ToolType tool) const;
};

// The document side of the page handlers.
struct InkTarget {
  crdt::Doc& doc;
  sidecar::SidecarState& state;
  bool in_room = false;
  std::string local_user;
  InkStyle pen;
  InkStyle highlighter;
  bool tools_locked = false;    // the rehearsal timeline is open
  bool* doc_changed = nullptr;  // set after a room write
  std::optional<SelectedItem>* selection = nullptr;
  // A fresh id for a mark (a version-7 UUID by default).
  std::string (*new_id)() = nullptr;
};

// The end of a straight line from `first`, snapped to the nearest multiple of 45° measured on
// the page (w × h screen points), at the same distance.
Vec2 snap_45(Vec2 first, Vec2 end, float w, float h);

// The multiply colour of a see-through ink over white paper: each channel
// round((c − 255) × alpha / 255 + 255), alpha 0.
model::Color multiply_paint_rgb(model::Color rgba);

// The ink blocks of one page for one frame, in order: start, grow, finish, dot.
void page_ink(ToolType tool, const PageToolInput& in, InkState& ink, InkTarget& target);

}  // namespace client::tools
