// The notation toolbar's picker, with its cells by group, and the recents row in the toolkit.
#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/chrome/notation_gui_parts.hpp"
#include "client/src/ui/chrome/paint.hpp"
#include "client/src/ui/chrome/rail_gui.hpp"
#include "client/src/notation_palette/notation_palette.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::ui::chrome {

namespace {

namespace ns = shared::notation_stamp;
using namespace theme;
using namespace notation_parts;

using theme::vv;

}  // namespace

// Draws one 34-point cell and answers whether it was clicked this frame. It leaves the items
// alone: show_notation_picker passes the mark up, and the change to the bar is the caller's to
// make. The ImGui id comes from the mark's name, so a mark must not be drawn twice in one window.
bool notation_toolbar::picker_cell(ImGuiContext* gui, const NotationToolbarItems& items, NotationSymbol s,
                                   AppTheme th) {
  const Tokens& tk = tokens_for(th);
  const KeyColors kc = key_colors(th);
  const PickerCell cell = picker_cell_kind(items, s);
  // OnBar and Addable both take a click, one to take the mark off and the other to add it, so a
  // full bar can still be emptied from here.
  const bool enabled = cell != PickerCell::Full;
  const std::string name = "notation_toolbar:pick:" + std::string(ns::name(s));
  // Read before the item is placed, because placing it moves the cursor. The cell's rectangle is
  // built from this point.
  const ImVec2 p = ImGui::GetCursorScreenPos();
  // A cell the full bar cannot take senses the hover only (its card says why).
  const ImGuiID cell_id = ImGui::GetID(name.c_str());
  // A Dummy has no id of its own, so cell_id is worked out from the name. It equals the button's
  // id, and the animation and the hover card keep their key when the cell changes between enabled
  // and full.
  bool clicked = false;
  if (enabled)
    clicked = ImGui::InvisibleButton(name.c_str(), ImVec2(34, 34));
  else
    ImGui::Dummy(ImVec2(34, 34));
  const bool hovered = ImGui::IsItemHovered();
  const Rect r{vv(p), {p.x + 34, p.y + 34}};
  note_rect(gui, name, r);
  // The salt gives the animation a key apart from the cell's own id. A full cell passes false even
  // under the pointer, so it gets no hover wash, though its card still shows.
  const float hover = animate_bool(sub_id(cell_id, 0x686f7672u), hovered && enabled, 0.12f);
  const Rect inner = r.shrink(1.5f);
  Shapes sh;
  if (cell == PickerCell::OnBar) {
    sh.push_back(RectShape{inner, 8, faded(kc.accent, 0.22f + 0.1f * hover), {1, faded(kc.accent, 0.7f)}});
    sh.push_back(mark_glyph(s, inner.shrink(3), tk.text_strong));
    // The tick's badge sits 5 in from the top right corner with a radius of 4.5, which keeps it
    // just inside the cell's body.
    const Vec2 bc{inner.max.x - 5, inner.min.y + 5};
    sh.push_back(CircleShape{bc, 4.5f, kc.accent, {}});
    sh.push_back(PathShape{{{bc.x - 2.2f, bc.y}, {bc.x - 0.6f, bc.y + 1.6f}, {bc.x + 2.2f, bc.y - 1.6f}},
                           false,
                           kTransparent,
                           {1.2f, tk.surface}});
  } else {
    if (hover > 0) sh.push_back(RectShape{inner, 8, faded(kc.accent, 0.14f * hover), {}});
    sh.push_back(mark_glyph(s, inner.shrink(3), enabled ? kc.accent : tk.text_faint));
  }
  // Only the painting is skipped for a cell scrolled out of view. The item itself is still placed
  // above, as the rows and the scroll height depend on it.
  if (ImGui::IsRectVisible(p, ImVec2(p.x + 34, p.y + 34))) paint(ImGui::GetWindowDrawList(), sh);
  if (hovered && enabled) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  theme::Response resp;
  resp.id = cell_id;
  resp.rect = r;
  resp.hovered = hovered;
  resp.fancy_hover_card(ns::label(s), "", picker_cell_text(cell));
  return clicked && enabled;
}

// Draws the heading and the scrolling groups, and returns the mark clicked this frame or none. The
// lambda writes to toggled by reference, so it must run within this call.
std::optional<NotationSymbol> show_notation_picker(ImGuiContext* gui, const NotationToolbarItems& items, Vec2 anchor,
                                                   float height_limit, AppTheme th) {
  std::optional<NotationSymbol> toggled;
  const Tokens& tk = tokens_for(th);
  show_island(gui, "notation_toolbar_picker", Pivot::LeftTop, anchor, 1, th, [&] {
    theme::extra_gap(4);
    ImGui::Dummy(ImVec2(8, 1));
    ImGui::SameLine(0, 0);
    theme::eyebrow("Add a notation");
    ImGui::SameLine(0, 8);
    theme::label({picker_count(items), text_styles().small, tk.text_muted});
    theme::extra_gap(2);
    // 8 cells of 34 with 2 between, and the row's 4 points in front.
    const float width = 4 + 8 * 34 + 7 * 2 + 4;
    // As high as the groups, up to the limit.
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    // BeginChild needs its height before the cells exist, so this sum has to mirror the layout
    // below; change the two together. The first 4 is the closing Dummy.
    float content = 4;
    for (const ns::NotationGroup group : picker_groups()) {
      // Rounds up to whole rows: 8 marks give (8 + 7) / 8 = 1 row, 9 give 2.
      const std::size_t rows = (ns::members(group).size() + 7) / 8;
      content += 4 + measure_text("Ag", text_styles().small).y + spacing + static_cast<float>(rows) * (34 + spacing);
    }
    // Short content gets just its own height, and longer content scrolls inside the limit while
    // the heading stays put above. EndChild has to follow whatever BeginChild returns.
    ImGui::BeginChild("notation_toolbar_picker_groups", ImVec2(width, std::min(height_limit, content)));
    for (const ns::NotationGroup group : picker_groups()) {
      theme::extra_gap(4);
      ImGui::Dummy(ImVec2(8, 1));
      ImGui::SameLine(0, 0);
      theme::label({std::string(ns::title(group)), text_styles().small, tk.text_muted});
      const auto marks = ns::members(group);
      for (std::size_t i = 0; i < marks.size(); ++i) {
        // Marks 0, 8, 16 and so on start a row with the 4-point indent; the others follow their
        // neighbour at a gap of 2.
        if (i % 8 == 0) {
          ImGui::Dummy(ImVec2(4, 1));
          ImGui::SameLine(0, 0);
        } else {
          ImGui::SameLine(0, 2);
        }
        // The loop goes on after a click, so the remaining cells are still laid out in that frame.
        if (notation_toolbar::picker_cell(gui, items, marks[i], th)) toggled = marks[i];
      }
    }
    ImGui::Dummy(ImVec2(1, 4));
    ImGui::EndChild();
  });
  return toggled;
}

// Draws the recent marks as 26-point keys in one line and returns the one clicked, the held mark
// included; what a click on that one means is left to the caller. An empty span draws nothing. Ids
// come from the marks' names, so the span must not hold a mark twice.
std::optional<NotationSymbol> notation_toolbar::recents_row(ImGuiContext* gui, std::span<const NotationSymbol> recents,
                                                            std::optional<NotationSymbol> held, AppTheme th) {
  std::optional<NotationSymbol> picked;
  const KeyColors kc = key_colors(th);
  for (std::size_t i = 0; i < recents.size(); ++i) {
    const NotationSymbol s = recents[i];
    if (i > 0) ImGui::SameLine(0, 2);
    const std::string name = "notation_tool:recent:" + std::string(ns::name(s));
    const ImVec2 p = ImGui::GetCursorScreenPos();
    if (ImGui::InvisibleButton(name.c_str(), ImVec2(26, 26))) picked = s;
    const bool hovered = ImGui::IsItemHovered();
    const Rect r{vv(p), {p.x + 26, p.y + 26}};
    note_rect(gui, name, r);
    const float hover = animate_bool(sub_id(ImGui::GetItemID(), 0x686f7672u), hovered, 0.12f);
    // Its own salt keeps this animation apart from the hover one above, since both start from the
    // same item id.
    const float lit = animate_bool(sub_id(ImGui::GetItemID(), 0x68656c64u), held == s, 0.18f);
    const Rect inner = r.shrink(1);
    Shapes sh;
    // The test is on the animated amount, not on held, so the body follows the fade. Hover is then
    // drawn by lit_body, and the plain wash is left to unlit keys.
    if (lit > 0)
      lit_body(sh, inner, 6, hover, lit, th, false);
    else if (hovered)
      sh.push_back(RectShape{inner, 6, faded(kc.accent, 0.14f * hover), {}});
    sh.push_back(mark_glyph(s, inner, key_ink(th, held == s, hovered)));
    paint(ImGui::GetWindowDrawList(), sh);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    theme::Response resp;
    resp.id = ImGui::GetItemID();
    resp.rect = r;
    resp.hovered = hovered;
    resp.fancy_hover_card(ns::label(s), "", held == s ? kRecentHeldHelp : kRecentHelp);
  }
  return picked;
}

}  // namespace client::ui::chrome
