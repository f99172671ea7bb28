#include "client/src/overlays/overlays_cursors.hpp"

#include <imgui.h>

#include <algorithm>

#include "client/src/tools/tool_styles.hpp"
#include "client/src/canvas/paint/page_frame.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/tools/tool_cursor.hpp"
#include "platform/src/shell/cursors.hpp"

namespace client::overlays::cursors {

namespace mp = tools::magic_pen;
using theme::Rect;
using theme::Vec2;

namespace {

// The part of the page on screen inside the board's visible area.
Rect page_on_screen(const canvas::paint::PagePlacement& placement, const Rect& shown) {
  const Rect visible = placement.visible;
  return Rect{{std::max(shown.min.x, visible.min.x), std::max(shown.min.y, visible.min.y)},
              {std::min(shown.max.x, visible.max.x), std::min(shown.max.y, visible.max.y)}};
}

// The pointer over the page's own area (or dragging on it), under no island of the chrome (which
// keeps the system's pointer).
std::optional<Vec2> pointer_over_page(const OverlaysFrameState& o, const OverlaysCursorInputs& in,
                                      const canvas::paint::PagePlacement& placement, const Rect& shown,
                                      OverlaysFrameState::PageArea& area) {
  if (!o.pointer.pos) return std::nullopt;
  const Vec2 p = *o.pointer.pos;
  if (!page_on_screen(placement, shown).contains(p)) return std::nullopt;
  area = o.page_area(placement.page_index);
  if (!area.hovered && !area.dragged) return std::nullopt;
  if (in.covered && in.covered(p)) return std::nullopt;
  return p;
}

// The pointer, when a look of the page's own may stand under it: over the page as above, with no
// hand of something being panned or dragged.
std::optional<Vec2> pointer_for_page(const OverlaysFrameState& o, const OverlaysCursorInputs& in,
                                     const canvas::paint::PagePlacement& placement, const Rect& shown,
                                     OverlaysFrameState::PageArea& area) {
  const std::optional<Vec2> p = pointer_over_page(o, in, placement, shown, area);
  if (!p) return std::nullopt;
  const ImGuiMouseCursor shape = ImGui::GetMouseCursor();
  if (shape == platform::shell::kCursorGrab || shape == platform::shell::kCursorGrabbing) return std::nullopt;
  return p;
}

}  // namespace

void notation_ghost(OverlaysFrameState& o, const OverlaysCursorInputs& in,
                    const canvas::paint::PagePlacement& placement, const theme::Rect& shown) {
  if (in.tool != tools::ToolType::NotationStamp || !in.board_tools) return;
  OverlaysFrameState::PageArea area{};
  // The mark stands wherever a click would stamp it, also over a mark the tool could take up (whose
  // grab hand it hides): a click there stamps as anywhere on the page.
  const std::optional<Vec2> p = pointer_over_page(o, in, placement, shown, area);
  if (!p || !area.hovered) return;
  armed_mark_cursor(o, in, placement, *p);
}

void page_cursors(OverlaysFrameState& o, const OverlaysCursorInputs& in, const canvas::paint::PagePlacement& placement,
                  const theme::Rect& shown, ImDrawList* dl) {
  if (dl == nullptr) return;
  // Any other shape another part of the frame chose wins over the ring and the faces below.
  OverlaysFrameState::PageArea area{};
  const std::optional<Vec2> at = pointer_for_page(o, in, placement, shown, area);
  if (!at) return;
  const Vec2 p = *at;
  const Rect page = page_on_screen(placement, shown);
  const ImGuiMouseCursor shape = ImGui::GetMouseCursor();
  const bool arrow = shape == ImGuiMouseCursor_Arrow;
  const tools::ToolType tool = in.tool;
  const tools::ToolStyles& styles = *in.styles;
  // Nothing is written on a read-only board or while the timeline shows a past moment: no staff
  // note stands under the pointer then (the badge still names the tool).
  const bool writable = in.writable;
  // (The notation tool's armed mark stands under the hidden pointer from before the page's tools.)
  // A mark armed is never hidden behind the tool's badge, even where it is not drawn itself (the
  // pointer has another shape there): the badge would name a tool that does not place what it says.
  if (tool == tools::ToolType::NotationStamp &&
      (in.toolbar_mark || in.notation_armed < shared::notation_stamp::kSymbolCount))
    return;
  // The staff tool, idle over a bar's writing area (or anywhere on the page once a value or rest
  // was picked in its row): the armed note or rest under the hidden pointer, as large as the
  // bar's staff, in place of the badge.
  if (tool == tools::ToolType::Staff && writable && area.hovered && in.board_tools && in.doc != nullptr &&
      !o.staff_cursor_drawn) {
    if (staff_note_cursor(o, in, placement, p)) return;
  }
  std::optional<float> ring;
  const bool pen_idle = std::holds_alternative<mp::Idle>(o.pen.phase) && !o.pen.dial_press && !o.pen_page.consumed.set;
  // The ring shows the nib in hand over whatever pointer shape the frame chose (but the hands
  // above): it hides that shape, and the face then stands at the ring. A board that writes
  // nothing shows no nib.
  const bool ink = writable && (tool == tools::ToolType::Pen || tool == tools::ToolType::Highlighter ||
                                (tool == tools::ToolType::MagicPen && pen_idle));
  if (ink) {
    const bool highlighter = tool == tools::ToolType::Highlighter;
    const auto& c = highlighter ? styles.highlighter_color : styles.pen_color;
    const float r =
        tools::tool_cursor::ink_ring_radius(placement.scale, tools::tool_cursor::nib_width(tool, styles.pen_thickness, styles.highlighter_thickness));
    ring = r;
    theme::Shapes shapes;
    tools::tool_cursor::paint_ink_cursor(shapes, p, r, theme::Color32{c[0], c[1], c[2], c[3]});
    dl->PushClipRect(ImVec2(page.min.x, page.min.y), ImVec2(page.max.x, page.max.y), true);
    theme::paint(dl, shapes);
    dl->PopClipRect();
    ImGui::SetMouseCursor(ImGuiMouseCursor_None);
  }
  // The tool's badge beside the pointer, once a frame however many pages are shown: over the
  // arrow, or the pointer the ring hid.
  if (o.staff_cursor_drawn || (!arrow && !ring)) return;
  theme::Shapes shapes;
  if (!tools::tool_cursor::draw_face_on_page(shapes, o.cursor, tool, p, page, in.tools_locked, in.tool_cursor, ring)) return;
  theme::paint(ImGui::GetForegroundDrawList(), shapes);
  ImGui::SetMouseCursor(ImGuiMouseCursor_None);
}

}  // namespace client::overlays::cursors
