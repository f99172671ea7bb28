#pragma once
// Freehand ink with the Pen, the Highlighter and the Magic Pen: a stroke starts with a drag,
// grows by points at least 2 screen points apart (or rules a straight line, snapped to 45° with
// Shift), is shown live to a room under the "live_draw" origin, and is stored when the drag ends
// in one ordinary (undoable) transaction. A click with the Pen leaves a dot. The Magic Pen's
// strokes also go through smart ink: held still at the end they preview and store a recognised
// shape, and a stroke not snapped can be smoothed.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/model/marks.hpp"
#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/page_input.hpp"
#include "client/src/tools/selected_item.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/smart_ink/smart_ink.hpp"

namespace client::tools {

namespace crdt = platform::crdt;

inline constexpr const char* kLiveDrawOrigin = "live_draw";

struct InkStyle {
  model::Color color = {0, 0, 0, 255};
  float thickness = 2.0f;
};

// The smart-ink side of a Magic Pen stroke being drawn. The engine works in page-local screen
// points on the toolkit's clock, begun where the press was when the drag starts, and sees every
// move of the pointer, however small; the raw points are the points the stroke grows by (at least
// 2 screen points apart) normalised, kept while a recognised shape is shown in their place.
struct SmartInkStroke {
  shared::smart_ink::DrawAndHoldEngine engine;
  std::vector<Vec2> raw;
  bool previewing = false;
  Vec2 last_seen{};  // where the engine last saw the pointer (page-local screen points)

  // Begins the engine at the press (page-local screen points) at time `t`.
  SmartInkStroke(const shared::smart_ink::SmartInkSettings& settings, Vec2 local, double t);
  // A place the pointer passed or is at: fed to the engine when the pointer moved there.
  void track(Vec2 local, double t);
  // Shows the recognised shape in the stroke, or the raw points again once it is gone; true when
  // the stroke's points changed. Sizes not above 0 count as 1.
  bool sync_preview(model::StrokeData& stroke, float w, float h);
};

// What the ink tools keep between frames.
struct InkState {
  std::optional<model::StrokeData> stroke;  // the stroke being drawn
  std::optional<SmartInkStroke> smart;      // with a freehand Magic Pen stroke
  std::optional<std::string> last_placed;   // the id of the last stored stroke
  bool straight_pen = false;
  bool straight_highlighter = false;
  bool straight_magic_pen = false;
  bool straight(ToolType tool) const;
  // The board's voice filter, set from the voice highlighter's row: while on, the board shows the
  // voice highlights of `shown_voice` alone. Kept for the run, never saved.
  bool voice_filter = false;
  std::uint8_t shown_voice = 1;
};

// The document side of the page handlers.
struct InkTarget {
  crdt::Doc& doc;
  sidecar::SidecarState& state;
  bool in_room = false;
  std::string local_user;
  InkStyle pen;
  InkStyle highlighter;
  // The Magic Pen's smoothing, shape snapping and hold time (both off by default).
  shared::smart_ink::SmartInkSettings smart_ink;
  bool* doc_changed = nullptr;  // set after a room write
  std::optional<SelectedItem>* selection = nullptr;
  // Set to the seconds after which the next frame must run so that a Magic Pen hold fires
  // without further input (the earliest ask of the frame wins).
  std::optional<double>* repaint_after = nullptr;
  // A fresh id for a mark (a version-7 UUID by default).
  std::string (*new_id)() = nullptr;
};

// The end of a straight line from `first`, snapped to the nearest multiple of 45° measured on
// the page (w × h screen points), at the same distance.
Vec2 snap_45(Vec2 first, Vec2 end, float w, float h);

// The ink blocks of one page for one frame, in order: start, grow, finish, dot. With Shift held a
// ruled line snaps to 45°; the smart ink's hold is timed on the toolkit's clock. While
// `tools_locked` (the rehearsal timeline is open) a click stores no dot.
void page_ink(ToolType tool, const PageToolInput& in, const PageGui& gui, bool tools_locked, InkState& ink,
              InkTarget& target);

}  // namespace client::tools
