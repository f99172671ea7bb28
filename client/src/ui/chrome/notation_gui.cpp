// The notation toolbar in the toolkit: marks that grow in when added, reorder by drag and drop and
// come off with a corner badge; the round add key; the close key. Its picker and the recents row
// are drawn beside it (notation_picker_gui.cpp).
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
#include "client/src/theme/item.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::ui::chrome {

namespace {

namespace ns = shared::notation_stamp;
using namespace theme;
using namespace notation_parts;

Vec2 as_vec2(ImVec2 v) { return {v.x, v.y}; }

}  // namespace

void notation_toolbar::paint_item(Rect r, NotationSymbol s, std::size_t index, const ItemLook& look, AppTheme th) {
  const Tokens& tk = tokens_for(th);
  const KeyColors kc = key_colors(th);
  const float k = (0.4f + 0.6f * look.appear) * look.press;
  const Vec2 c = r.center();
  const Rect body = Rect{{c.x - 18 * k, c.y - 18 * k}, {c.x + 18 * k, c.y + 18 * k}}.shrink(1);
  Shapes sh;
  if (look.lit > 0) {
    lit_body(sh, body, 10, look.hover, look.lit, th, true);
  } else if (look.hovered) {
    sh.push_back(RectShape{body, 10, faded(kc.accent, 0.14f * look.hover), {1, faded(kc.accent, 0.55f * look.hover)}});
  }
  const Color32 ink = key_ink(th, look.armed, look.hovered || look.dragged);
  sh.push_back(mark_glyph(s, r.shrink(3), faded(ink, look.appear)));
  const Color32 digit = look.armed ? faded(ink, 0.85f) : faded(tk.text_muted, look.appear);
  sh.push_back(TextShape{{body.max.x - 4, body.max.y - 2}, {1, 1}, std::to_string(index + 1), 9.5f,
                         Family::Proportional, digit});
  if (look.dragged) sh.push_back(RectShape{body.expand(1, 1), 10, kTransparent, {1.5f, kc.accent}});
  paint(ImGui::GetWindowDrawList(), sh);
}

bool notation_toolbar::remove_badge_widget(ImGuiContext* gui, Rect r, NotationSymbol s, uint32_t id, bool near,
                                           AppTheme th) {
  const Tokens& tk = tokens_for(th);
  const ImGuiIO& io = ImGui::GetIO();
  const Vec2 bc{r.max.x - 3.5f, r.min.y + 3.5f};
  const Rect badge{{bc.x - 6.5f, bc.y - 6.5f}, {bc.x + 6.5f, bc.y + 6.5f}};
  const Rect hit = badge.expand(2, 2);
  // The badge stands partly past the toolbar's edge; the pointer is over it unless a window above
  // the toolbar lies under the pointer there (a dialog and its backdrop take the pointer and the
  // click).
  const bool over = hit.contains({io.MousePos.x, io.MousePos.y}) && !covered_under_pointer();
  const float shown = animate_bool(sub_id(id, 0x62646765u), near || over, 0.12f);
  if (shown <= 0) return false;
  note_rect(gui, "notation_toolbar:remove:" + std::string(ns::name(s)), badge);
  Shapes b;
  b.push_back(CircleShape{bc, shown * (over ? 7.5f : 6.5f), tk.danger, {1, tk.surface}});
  b.push_back(LineShape{{bc.x - 2.6f * shown, bc.y}, {bc.x + 2.6f * shown, bc.y}, {1.6f, kWhite}});
  // In the toolbar's own layer, past its clip: a dialog drawn later covers it.
  ImDrawList* layer = ImGui::GetWindowDrawList();
  layer->PushClipRectFullScreen();
  paint(layer, b);
  layer->PopClipRect();
  theme::Response help;
  help.id = sub_id(id, 0x72656d76u);
  help.rect = badge;
  help.hovered = over;
  help.fancy_hover_card("Remove", "", fmt::format("Take {} off the bar.", ns::label(s)));
  if (!over) return false;
  ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // A click: pressed on the badge and let go on it without a drag.
  return theme::clicked_now() && hit.contains({io.MouseClickedPos[0].x, io.MouseClickedPos[0].y});
}

void notation_toolbar::across_divider(AppTheme th) {
  const ImVec2 p = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(36, 7));
  paint(ImGui::GetWindowDrawList(), RectShape{{{p.x + 5, p.y + 3}, {p.x + 31, p.y + 4}}, 0, border_color(th), {}});
}

bool notation_toolbar::add_key(ImGuiContext* gui, bool picker_open, bool empty, AppTheme th) {
  const ImVec2 a = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::InvisibleButton("notation_toolbar:add", ImVec2(36, 28));
  const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
  const Rect slot{as_vec2(a), {a.x + 36, a.y + 28}};
  note_rect(gui, "notation_toolbar:add", slot);
  const float hover = animate_bool(sub_id(ImGui::GetItemID(), 0x686f7672u), hovered || picker_open, 0.15f);
  const float w = std::max(hover, add_key_pulse(ImGui::GetTime(), picker_open, empty));
  const float radius = held ? 10.8f : 12.0f;
  const Vec2 c = slot.center();
  paint(ImGui::GetWindowDrawList(),
        add_key_shapes({{c.x - radius, c.y - radius}, {c.x + radius, c.y + radius}}, hover, w, hovered, kNotationAddGlow,
                       th));
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  theme::Response resp;
  resp.id = ImGui::GetItemID();
  resp.rect = slot;
  resp.hovered = hovered;
  resp.fancy_hover_card("Add a notation", "", "Choose which notations the bar holds, up to nine.");
  return clicked;
}

bool notation_toolbar::close_key(ImGuiContext* gui, AppTheme th) {
  const Tokens& tk = tokens_for(th);
  const ImVec2 q = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::InvisibleButton("notation_toolbar:close", ImVec2(36, 24));
  const bool hovered = ImGui::IsItemHovered();
  const Rect slot{as_vec2(q), {q.x + 36, q.y + 24}};
  note_rect(gui, "notation_toolbar:close", slot);
  const float hover = animate_bool(sub_id(ImGui::GetItemID(), 0x686f7672u), hovered, 0.12f);
  const Vec2 c = slot.center();
  Shapes x;
  if (hover > 0) x.push_back(CircleShape{c, 10, faded(tk.danger, 0.16f * hover), {}});
  const Color32 ink = lerp_opaque(tk.text_muted, tk.danger, hover);
  x.push_back(LineShape{{c.x - 4, c.y - 4}, {c.x + 4, c.y + 4}, {1.6f, ink}});
  x.push_back(LineShape{{c.x - 4, c.y + 4}, {c.x + 4, c.y - 4}, {1.6f, ink}});
  paint(ImGui::GetWindowDrawList(), x);
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  theme::Response resp;
  resp.id = ImGui::GetItemID();
  resp.rect = slot;
  resp.hovered = hovered;
  resp.fancy_hover_card("Hide the Notation Toolbar", "",
                        "Bring it back from View \u25B8 Notation Toolbar, or middle-click the page.");
  return clicked;
}

NotationRowMemory& notation_row_memory(ImGuiContext* gui) {
  static const uint32_t id = ImHashStr("notation_toolbar:items");
  return theme::temp_value<NotationRowMemory>(gui, id);
}

void notation_items_row(NotationRowArea& area, const NotationToolbarItems& items, std::optional<NotationSymbol> armed,
                        NotationRowReport& rep) {
  ImGuiContext* gui = area.gui;
  const double now = area.now;
  const AppTheme th = area.th;
  NotationRowMemory& memory = notation_row_memory(gui);
  const KeyColors kc = key_colors(th);
  // The appear times: on the first frame every mark counts as shown long ago; marks gone are
  // forgotten, and a new one starts growing now.
  if (!memory.appeared) {
    memory.appeared.emplace();
    for (NotationSymbol s : items.items) memory.appeared->emplace_back(s, now - kNotationAppearTime);
  }
  auto& appeared = *memory.appeared;
  std::erase_if(appeared, [&](const auto& e) { return !items.contains(e.first); });
  for (NotationSymbol s : items.items)
    if (std::none_of(appeared.begin(), appeared.end(), [&](const auto& e) { return e.first == s; }))
      appeared.emplace_back(s, now);
  auto eased = [&](NotationSymbol s) {
    for (const auto& [sym, at] : appeared)
      if (sym == s) return appear_eased(now, at);
    return 1.0f;
  };
  if (memory.dragged && *memory.dragged >= items.items.size()) memory.dragged.reset();

  std::vector<Rect> rects;
  const ImVec2 m = ImGui::GetIO().MousePos;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (std::size_t i = 0; i < items.items.size(); ++i) {
    const NotationSymbol s = items.items[i];
    const std::string name = "notation_toolbar:item:" + std::string(ns::name(s));
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton(name.c_str(), ImVec2(36, 36));
    const uint32_t id = ImGui::GetItemID();
    const bool hovered = ImGui::IsItemHovered(), active = ImGui::IsItemActive();
    const Rect r{as_vec2(p), {p.x + 36, p.y + 36}};
    rects.push_back(r);
    note_rect(gui, name, r);
    if (active && !memory.dragged && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) memory.dragged = i;
    const bool dragged = memory.dragged == i;
    if (clicked && !memory.dragged) rep.clicked = s;

    // The mark.
    notation_toolbar::ItemLook look;
    look.appear = eased(s);
    if (look.appear < 1) request_repaint();
    look.armed = armed == s;
    look.hover = animate_bool(sub_id(id, 0x686f7672u), hovered || dragged, 0.12f);
    look.lit = animate_bool(sub_id(id, 0x61726d64u), look.armed, 0.18f);
    look.press = active && !dragged ? 0.94f : 1.0f;
    look.hovered = hovered;
    look.dragged = dragged;
    if (ImGui::IsRectVisible(p, ImVec2(p.x + 36, p.y + 36))) notation_toolbar::paint_item(r, s, i, look, th);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    theme::Response resp;
    resp.id = id;
    resp.rect = r;
    resp.hovered = hovered;
    resp.fancy_hover_card(ns::label(s), std::to_string(i + 1), kNotationItemHelp);

    // The remove badge, while no drag runs and the pointer is over the mark or near it. Only
    // while the toolbar itself is under the pointer: a dialog over it (and its backdrop) hides
    // the badge and takes the click.
    const bool toolbar_hovered =
        ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    const bool near = !memory.dragged && toolbar_hovered && r.expand(3, 3).contains({m.x, m.y});
    // A click on the badge where it lies over the mark is the mark's click too: the report arms
    // the mark (letting go of the board's selection) before it takes the mark off the bar.
    if (notation_toolbar::remove_badge_widget(gui, r, s, id, near, th)) rep.remove = s;
  }

  // The drag: an insertion line at the target, and the move when the button comes up.
  if (memory.dragged) {
    const std::size_t from = *memory.dragged;
    const std::optional<float> y = ImGui::IsMousePosValid() ? std::optional<float>(m.y) : std::nullopt;
    const std::size_t to = drag_target(rects, from, y);
    if (to != from) {
      const Rect t = rects[to];
      const float ly = to > from ? t.max.y + 1.5f : t.min.y - 1.5f;
      paint(dl, LineShape{{t.min.x + 3, ly}, {t.max.x - 3, ly}, {2.5f, kc.accent}});
    }
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
      memory.dragged.reset();
      if (to != from) rep.move = std::pair<std::size_t, std::size_t>{from, to};
      rep.clicked.reset();
    }
  }
}

NotationRowReport show_notation_toolbar(ImGuiContext* gui, const NotationToolbarItems& items,
                                        const NotationToolbarState& state, Vec2 top_left, double now, AppTheme th,
                                        const NotationItemsRow& row) {
  NotationRowReport rep;
  show_island(gui, "notation_toolbar", Pivot::LeftTop, top_left, 1, th, [&] {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3, 3));
    const GripReport g = grip(gui, "notation_toolbar:grip", "Move the toolbar",
                              "Drag to put it anywhere. Double-click to dock it beside the tools.", 36, 14, th);
    rep.grip_drag = g.drag;
    rep.grip_stopped = g.drag_stopped;
    rep.grip_double_clicked = g.double_clicked;
    NotationRowArea area{gui, now, th};
    const std::optional<NotationSymbol> armed = state.armed_now() ? state.armed : std::nullopt;
    if (row)
      row(area, items, armed, rep);
    else
      notation_items_row(area, items, armed, rep);
    notation_toolbar::across_divider(th);
    // The round add key, while the bar can take a mark.
    if (items.items.size() < kMaxNotationItems) {
      rep.add_clicked = notation_toolbar::add_key(gui, state.picker_open, items.items.empty(), th);
      rep.add_pulsing = !state.picker_open && items.items.empty();
    }
    rep.close_clicked = notation_toolbar::close_key(gui, th);
    ImGui::PopStyleVar();
  });
  return rep;
}

}  // namespace client::ui::chrome
