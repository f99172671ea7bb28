#pragma once
// The cursors over a page, drawn after its marks: the ink tools' ring under the hidden pointer, the
// notation tool's armed mark and the staff tool's note in place of the pointer, and the tool's
// badge beside it. They work on the overlays' per-page state with what they read of the rest of the
// application, gathered afresh for each page.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/tools/tool_type.hpp"
#include "shared/src/notation_stamp/notation_symbol.hpp"

struct ImDrawList;

namespace client::tools {
struct ToolStyles;
}
namespace client::canvas::paint {
struct PagePlacement;
}
namespace client::tools::staff {
struct StaffState;
}
namespace shared::staff_bar {
struct StaffBarData;
}
namespace platform::crdt {
class Doc;
}

namespace client::overlays {

struct OverlaysCursorInputs {
  // The tool in hand and its styles.
  tools::ToolType tool = tools::ToolType::None;
  const tools::ToolStyles* styles = nullptr;
  // Whether anything may be written now: not on a read-only board, nor while the timeline shows a
  // past moment.
  bool writable = false;
  // The board's tools are made (the notation and staff tools' state below is read only then).
  bool board_tools = false;
  // The notation toolbar's mark armed for one stamp, and the notation tool's own (255: none).
  std::optional<shared::notation_stamp::NotationSymbol> toolbar_mark;
  std::uint8_t notation_armed = 255;
  // The staff tool's state, and the document its bars are read from (none without one).
  const tools::staff::StaffState* staff = nullptr;
  const platform::crdt::Doc* doc = nullptr;
  // The application's staff operations the pointer asks: the bar under it as stored, and the
  // glyph to show (over a staff, as the caller says). Unset: the staff tool's own functions.
  std::function<std::optional<shared::staff_bar::StaffBarData>(std::string_view id)> stored_staff;
  std::function<std::optional<std::string_view>(bool over_staff)> staff_cursor_glyph;
  // Whether an island of the chrome drawn this frame lies over a point of the screen.
  std::function<bool(theme::Vec2)> covered;
  // The setting that draws the tool's badge beside the pointer.
  bool tool_cursor = true;
  // The tools are locked while the rehearsal timeline is open: no badge names a tool then.
  bool tools_locked = false;
};

namespace cursors {

// After one page's marks are painted, while the pointer is over the page and under no window of the
// chrome: the ring, the staff note, and the tool's badge (app/overlays_calls.hpp).
void page_cursors(OverlaysFrameState& o, const OverlaysCursorInputs& in, const canvas::paint::PagePlacement& placement,
                  const theme::Rect& shown, ImDrawList* dl);

// Before one page's tools, after its pick-up: the notation tool's armed mark under the hidden
// pointer while the pointer is over the page (app/overlays_calls.hpp).
void notation_ghost(OverlaysFrameState& o, const OverlaysCursorInputs& in,
                    const canvas::paint::PagePlacement& placement, const theme::Rect& shown);

// The marks under the hidden pointer in place of the tool's badge, true when drawn: the notation
// tool's armed mark (overlays_armed_mark.cpp), and the staff tool's note over a bar's writing area
// (overlays_staff_cursor.cpp).
bool armed_mark_cursor(OverlaysFrameState& o, const OverlaysCursorInputs& in,
                       const canvas::paint::PagePlacement& placement, theme::Vec2 p);
bool staff_note_cursor(OverlaysFrameState& o, const OverlaysCursorInputs& in,
                       const canvas::paint::PagePlacement& placement, theme::Vec2 p);

}  // namespace cursors

}  // namespace client::overlays
