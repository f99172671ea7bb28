#pragma once
// The Mover's page handler: the selected mark follows the pointer across its page and on to the
// neighbouring pages (one page counts 1.05 of its heights), handles change what they hold, and
// the Eraser's step runs here too.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "client/src/app/frame/frame_ctx.hpp"
#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/hit_hooks.hpp"
#include "client/src/tools/notation.hpp"
#include "client/src/tools/page_input.hpp"
#include "client/src/tools/page_pitch.hpp"
#include "client/src/tools/selected_item.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::canvas::page_mover {

namespace crdt = ::platform::crdt;
namespace sidecar = ::client::sidecar;
using tools::AccessContext;
using tools::EraseTarget;
using tools::HitPoint;
using tools::HitSearch;
using tools::OwnerErase;
using tools::PageToolInput;
using tools::SelectedItem;
using tools::ToolType;
using tools::Vec2;

// A vertical position that has left its page, moved on to the neighbouring page (the marks'
// own tools move their records by the same rule).
using tools::adjust_page_and_y;

struct MoverTarget {
  crdt::Doc& doc;
  sidecar::SidecarState& state;
  uint16_t page_count = 1;
  AccessContext access;
  std::optional<SelectedItem>* selection = nullptr;
  bool* doc_changed = nullptr;
  // Moves a mark whose geometry belongs to its instrument's own tool (violin, piano, chord,
  // staff and hairpin marks). Unset: those marks stay where they are.
  std::function<void(crdt::TransactionMut&, const SelectedItem&, float du, float dv, const PageToolInput&)> move_other;
  std::function<void()> comments_changed;
  // The search across kinds of the Mover's double click, which also reads the author of the
  // dragged mark, and the frame it asks to open a comment on (none: a double click opens nothing
  // and nothing is dragged).
  const HitSearch* hits = nullptr;
  app::frame::FrameCtx* frame = nullptr;
  // What the other double clicks open: the barre named for relabelling (its page and id; the page
  // overlays show its dial on it once the buttons are up) and the notation palette, opened on a
  // double-clicked stamp. Unset: those double clicks open nothing.
  std::optional<std::pair<uint16_t, std::string>>* barre_to_relabel = nullptr;
  tools::notation::PaletteState* palette = nullptr;
  // Set by a frame of a drag the selection may make: the pointer then shows the closed hand. A
  // refused drag (a covered tape, a mark this user may not move) leaves the cursor alone.
  bool grabbed = false;
};

// One frame of the selection's drag: the drag step (du, dv) = the pointer's movement divided by
// the page size moves the record in the view frame. True when the record was rewritten.
bool drag_selection(ToolType tool, const PageToolInput& in, MoverTarget& target);

// The Eraser's frame on one page: while the page is pressed, clicked or dragged, `erase` at the
// pointer (page fractions of the view, with the page's size and scale); when the press ends, the
// question over the marks it collected opens.
void eraser_press(const PageToolInput& in, OwnerErase& queue,
                  const std::function<void(uint16_t page, const HitPoint& at)>& erase);

// The Mover's page handler for one frame: with the Eraser in hand, the erase step and the end of
// the press (on `queue`, acting through `erase`; both are needed for the Eraser to act); with the
// Mover, a double click on a barre names it for relabelling and one on a comment opens it for
// editing, whoever wrote it; with the Mover or the notation tool, a double click on a notation
// stamp opens the palette on it; then the drag of the selection, and the room update flagged when
// a drag ends.
// The program's erase step is the application's own, which builds its target.
void page_mover(ToolType tool, const PageToolInput& in, MoverTarget& target, OwnerErase* queue = nullptr,
                const std::function<void(uint16_t page, const HitPoint& at)>& erase = {});

}  // namespace client::canvas::page_mover
