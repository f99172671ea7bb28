#include "client/src/overlays/overlays_cursors.hpp"

#include <imgui.h>

#include <algorithm>

#include "client/src/tools/tool_styles.hpp"
#include "client/src/canvas/paint/page_frame.hpp"
#include "client/src/canvas/painter/ink_text.hpp"
#include "client/src/tools/staff.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::overlays::cursors {

using theme::Rect;
using theme::Vec2;

namespace {

// The note the staff tool would write at a free place of a bar, drawn faintly over the bar: the
// bar laid out with the armed note inserted there, and of it only that note's marks and glyphs.
void paint_staff_cursor(const OverlaysCursorInputs& in, const canvas::paint::PagePlacement& placement,
                        const shared::staff_bar::StaffBarData& bar, const shared::staff_bar::StaffPart& slot) {
  namespace sb = shared::staff_bar;
  const sb::StaffArmed& armed = in.styles->staff_armed;
  const auto written = sb::edit::apply(bar, sb::staff_edit::InsertEvent{armed.event(slot.step), slot.index});
  if (!written) return;
  const sb::layout::StaffLayout l = sb::layout::layout(*written);
  const Rect full = placement.page_rect;
  const float s = placement.scale;
  const Vec2 origin{full.min.x + bar.pos[0] * full.width(), full.min.y + bar.pos[1] * full.height()};
  const auto at = [&](const sb::Vec2& v) { return Vec2{origin.x + v[0] * s, origin.y + v[1] * s}; };
  const auto& c = armed.color;
  const theme::Color32 ghost = theme::premultiply_bytes(c[0], c[1], c[2], 110);
  theme::Shapes shapes;
  for (const sb::StaffLine& line : l.marks)
    if (line.event == slot.index)
      shapes.push_back(theme::LineShape{at(line.from), at(line.to), {std::max(line.width * s, 1.0f), ghost}});
  ImDrawList* fg = ImGui::GetForegroundDrawList();
  theme::paint(fg, shapes);
  for (const sb::StaffGlyph& g : l.glyphs)
    if (g.event == slot.index)
      canvas::painter::paint_text_ink_aligned(fg, {0.5f, g.top_anchored ? 0.0f : 1.0f}, g.text,
                                              {g.size * s, theme::Family::Smufl}, ghost, at({g.x, g.y}));
}

// The staff tool's glyph under the pointer: over a bar's writing area the armed note or rest at
// the bar's line spacing (with the note as it would be written there drawn faintly on the bar);
// elsewhere what the tool answers off a staff, at its default line spacing.
struct StaffCursor {
  std::string glyph;
  float space = 0;
};

std::optional<StaffCursor> staff_cursor(const OverlaysCursorInputs& in, const canvas::paint::PagePlacement& placement,
                                        Vec2 p) {
  namespace sb = shared::staff_bar;
  const tools::staff::StaffState& staff = *in.staff;
  const Rect full = placement.page_rect;
  if (staff.drag || staff.preview || full.width() <= 0 || full.height() <= 0) return std::nullopt;
  const tools::ToolStyles& styles = *in.styles;
  const platform::crdt::Doc& doc = *in.doc;
  const float nx = (p.x - full.min.x) / full.width(), ny = (p.y - full.min.y) / full.height();
  std::optional<sb::StaffBarData> bar;
  std::optional<sb::StaffPart> part;
  std::optional<std::string> hovered;
  if (auto txn = doc.transact()) {
    const auto hit = tools::staff::staff_at(*txn, placement.page_index, staff.focused, nx, ny, full.width(),
                                              full.height(), placement.scale);
    using K = sb::StaffPartKind;
    if (hit && (hit->second.kind == K::Slot || hit->second.kind == K::Head || hit->second.kind == K::Rest)) {
      hovered = hit->first;
      part = hit->second;
      if (!in.stored_staff) bar = tools::staff::stored_staff(doc, *txn, hit->first);
    }
  }
  if (hovered && in.stored_staff) bar = in.stored_staff(*hovered);
  if (!bar) part.reset();
  const auto glyph = in.staff_cursor_glyph ? in.staff_cursor_glyph(bar.has_value())
                                           : tools::staff::staff_cursor_glyph(styles.staff_armed, true,
                                                                              bar.has_value() || staff.note_entry);
  if (!glyph) return std::nullopt;
  if (bar && part && part->kind == sb::StaffPartKind::Slot) paint_staff_cursor(in, placement, *bar, *part);
  return StaffCursor{std::string(*glyph), bar ? bar->space : styles.staff_armed.space};
}

}  // namespace

bool staff_note_cursor(OverlaysFrameState& o, const OverlaysCursorInputs& in,
                       const canvas::paint::PagePlacement& placement, Vec2 p) {
  const tools::ToolStyles& styles = *in.styles;
  if (const std::optional<StaffCursor> cursor = staff_cursor(in, placement, p)) {
    // The tool's colour at alpha 210, premultiplied in linear light.
    const auto& c = styles.staff_armed.color;
    const float size = 4 * cursor->space * placement.scale;
    o.staff_cursor_rect =
        canvas::painter::paint_text_ink_aligned(ImGui::GetForegroundDrawList(), {0.5f, 0.5f}, cursor->glyph,
                                                {size, theme::Family::Smufl},
                                                theme::from_unmultiplied(c[0], c[1], c[2], 210), p);
    ImGui::SetMouseCursor(ImGuiMouseCursor_None);
    o.staff_cursor_at = p;
    o.staff_cursor_drawn = true;
    return true;
  }
  return false;
}

}  // namespace client::overlays::cursors
