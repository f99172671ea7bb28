#include "client/src/theme/menu.hpp"

#include <algorithm>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/item.hpp"

namespace client::theme {

namespace {

// The key of the menu being drawn. The toolkit reuses one popup window for every menu opened at
// one depth (every bar menu shares one, every first-level submenu another), so a menu is known
// by the chain of ids of the titles that opened it and its parents, not by its window. A region
// that is no open popup (a child window drawn like a menu) is known by its window.
uint32_t menu_key() {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* window = g.CurrentWindow;
  ImGuiID chain = 0;
  for (const ImGuiPopupData& p : g.BeginPopupStack) {
    chain = ImHashData(&p.PopupId, sizeof(p.PopupId), chain);
    if (p.Window == window) return chain ^ 0x4D454E55u;
  }
  return window->ID ^ 0x4D454E55u;
}

}  // namespace

std::optional<float> menu_width() {
  if (auto v = theme::temp_get(menu_key())) return static_cast<float>(*v);
  return std::nullopt;
}

void menu_bar_style() {
  theme::Tokens t = theme::tokens();
  // The menu titles are 13-point proportional text.
  ImGui::PushFont(theme::font_for(theme::Family::Proportional, 13));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(7, 3));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, ImGui::GetStyle().ItemSpacing.y));
  ImGui::PushStyleColor(ImGuiCol_Text, theme::to_toolkit(t.text));
  // The titles' fills are painted by begin_bar_menu, rounded: the toolkit's own are square.
  ImGui::PushStyleColor(ImGuiCol_HeaderHovered, 0);
  ImGui::PushStyleColor(ImGuiCol_HeaderActive, 0);
  ImGui::PushStyleColor(ImGuiCol_Header, 0);
}

void pop_menu_bar_style() {
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar(2);
  ImGui::PopFont();
}

void menu_style() {
  theme::Tokens t = theme::tokens();
  float min_w = std::max(menu_width().value_or(220.0f), 220.0f);
  // The menu's content reaches at least that far; no item of its own stands above the rows.
  ImGuiWindow* menu = ImGui::GetCurrentWindow();
  menu->DC.CursorMaxPos.x = std::max(menu->DC.CursorMaxPos.x, menu->DC.CursorStartPos.x + min_w);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 2));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10, 5));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6.0f);
  // A menu's text is 13-point proportional wherever it is opened: a context menu does not take
  // the font of the window it was opened from.
  ImGui::PushFont(theme::font_for(theme::Family::Proportional, 13));
  ImGui::PushStyleColor(ImGuiCol_Text, theme::to_toolkit(t.text));
  // Hovered, pressed and open rows (a submenu's row while it is open) alike.
  ImGui::PushStyleColor(ImGuiCol_HeaderHovered, theme::to_toolkit(t.surface_alt));
  ImGui::PushStyleColor(ImGuiCol_HeaderActive, theme::to_toolkit(t.surface_alt));
  ImGui::PushStyleColor(ImGuiCol_Header, theme::to_toolkit(t.surface_alt));
  // The fills of other widgets placed in a menu, hovered or pressed.
  for (ImGuiCol c : {ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive})
    ImGui::PushStyleColor(c, theme::to_toolkit(t.surface_alt));
}

void pop_menu_style() {
  ImGui::PopStyleColor(8);
  ImGui::PopFont();
  ImGui::PopStyleVar(3);
}

void menu_separator() {
  float w = std::max(ImGui::GetContentRegionAvail().x, menu_width().value_or(0));
  Response r = allocate_item(0, {w, 7}, false);
  float y = r.rect.center().y;
  theme::paint(theme::dl(), theme::RectShape{{{r.rect.min.x + 10, y - 0.5f}, {r.rect.min.x + w - 10, y + 0.5f}}, 0, theme::tokens().border, {}});
}

Response add_menu_item(const MenuItem& m) {
  theme::Tokens t = theme::tokens();
  float lw = theme::measure_text(m.label, 13).x;
  float sw = m.shortcut.empty() ? 0 : theme::measure_text(m.shortcut, 11.5f).x;
  float desired = lw + 28 + (m.shortcut.empty() ? 0 : sw + 28) + 10;
  std::optional<float> remembered = menu_width();
  if (desired > remembered.value_or(0)) {
    theme::temp_set(menu_key(), desired);
    theme::request_repaint();
  }
  float w = std::max({desired, remembered.value_or(0), ImGui::GetContentRegionAvail().x});
  // A disabled row is drawn in its colours, faded by the toolkit's disabled scope.
  struct Disabled {
    bool on;
    explicit Disabled(bool d) : on(d) {
      if (on) ImGui::BeginDisabled();
    }
    ~Disabled() {
      if (on) ImGui::EndDisabled();
    }
  } disabled(!m.enabled);
  ImGui::PushID(m.label.c_str());
  Response r = allocate_item(ImGui::GetID("##item"), {w, 28}, m.enabled);
  ImGui::PopID();
  if (!ImGui::IsRectVisible(theme::iv(r.rect.min), theme::iv(r.rect.max))) return r;
  bool hot = r.hovered && m.enabled;
  theme::Color32 col = m.danger        ? t.danger
                : m.selected    ? t.accent
                : m.label_color ? *m.label_color
                : hot           ? t.text_strong
                                : t.text;
  if (m.selected)
    theme::paint(theme::dl(), theme::RectShape{r.rect, 6, t.accent_wash, {}});
  else if (hot)
    theme::paint(theme::dl(), theme::RectShape{r.rect, 6, t.surface_alt, {}});
  theme::Vec2 slot{r.rect.min.x + 14, r.rect.center().y};
  theme::Color32 lead_ink = m.selected ? t.accent : t.text_muted;
  if (m.leading == MenuItem::Leading::Glyph) {
    theme::draw_text_anchored(theme::dl(), slot, {0.5f, 0.5f}, m.glyph, 13, lead_ink);
  } else if (m.leading == MenuItem::Leading::Icon && m.icon) {
    theme::Shapes s;
    m.icon(s, {{slot.x - 7, slot.y - 7}, {slot.x + 7, slot.y + 7}}, lead_ink);
    theme::paint(theme::dl(), s);
  } else if (m.checked || m.selected) {
    theme::paint(theme::dl(), theme::LineShape{{slot.x - 4.5f, slot.y}, {slot.x - 1.5f, slot.y + 3}, {1.6f, t.accent}});
    theme::paint(theme::dl(), theme::LineShape{{slot.x - 1.5f, slot.y + 3}, {slot.x + 4.5f, slot.y - 3.5f}, {1.6f, t.accent}});
  }
  theme::draw_text_anchored(theme::dl(), {r.rect.min.x + 28, slot.y}, {0, 0.5f}, m.label, 13, col);
  if (!m.shortcut.empty())
    theme::draw_text_anchored(theme::dl(), {r.rect.max.x - 10, slot.y}, {1, 0.5f}, m.shortcut, 11.5f, t.text_muted);
  if (hot) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return r;
}

namespace {
// The title being drawn: its plate waits, beneath it in the bar's list, for the body to say
// whether its menu is open (bar titles are never nested, so one record serves).
struct PendingTitle {
  ImDrawList* list = nullptr;
  ImDrawListSplitter split;
  ImRect rect;
  bool top = false, hovered = false;
};
PendingTitle& pending_title() {
  static PendingTitle p;
  return p;
}
}  // namespace

bool begin_bar_menu(const char* title) {
  theme::Tokens t = theme::tokens();
  ImDrawList* d = theme::dl();
  PendingTitle& pending = pending_title();
  pending.list = d;
  ImDrawListSplitter& sp = pending.split;
  sp.Split(d, 2);
  sp.SetCurrentChannel(d, 1);
  // A title of the bar (not a submenu of an open menu) drops its popup below the bar's row: the
  // toolkit places a bar menu's popup clear of the rows its parent marks as a menu bar, and the
  // toolbox is a plain window, so the row the title stands on is marked for the call.
  ImGuiContext& g = *GImGui;
  ImGuiWindow* bar = g.CurrentWindow;
  const bool top = !(bar->Flags & ImGuiWindowFlags_ChildMenu);
  const bool appending = bar->DC.MenuBarAppending;
  if (top) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::PushClipRect(ImVec2(-FLT_MAX, at.y), ImVec2(FLT_MAX, at.y + ImGui::GetFrameHeight()), true);
    bar->DC.MenuBarAppending = true;
  }
  // A hovered or open title shows its label in `text_strong`: the toolkit takes one text colour
  // for the item, so whether the pointer is over it is read from where it will stand.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  const ImVec2 label = ImGui::CalcTextSize(title, nullptr, true);
  const bool over = top && ImGui::IsWindowHovered() &&
                    ImGui::IsMouseHoveringRect(ImVec2(at.x, at.y - pad.y), ImVec2(at.x + label.x + 2 * pad.x, at.y + label.y + pad.y));
  const bool was_open = ImGui::IsPopupOpen(title);
  // Where the title stood while its menu was closed, kept in the bar's own memory: once the menu
  // is begun, its window has taken the place of the last item, title and all.
  const ImGuiID title_id = bar->GetID(title);
  if (top) ImGui::PushStyleColor(ImGuiCol_Text, theme::to_toolkit(over || was_open ? t.text_strong : t.text));
  // The toolkit sizes a bar title as its label, widened by half the item spacing on each side and
  // heightened by the vertical spacing: the spacing it is handed is the bar's button padding, so
  // the title stands padded 7 by 3 around its label, from where the cursor was.
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  const bool in_row = top && bar->DC.LayoutType == ImGuiLayoutType_Horizontal;
  if (in_row) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(pad.x, 2 * pad.y));
    bar->DC.CursorPos.x += pad.x - IM_FLOOR(pad.x * 0.5f);
  }
  bool open = ImGui::BeginMenu(title);
  if (in_row) ImGui::PopStyleVar();
  // The popup's window is current now when open; paint beneath the title in the bar's list.
  if (top) {
    bar->DC.MenuBarAppending = appending;
    bar->DrawList->PopClipRect();
    bar->ClipRect = bar->DrawList->_ClipRectStack.back();
  }
  ImRect title_rect = g.LastItemData.Rect;
  bool hovered = g.LastItemData.StatusFlags & ImGuiItemStatusFlags_HoveredRect;
  ImGuiStorage& kept = bar->StateStorage;
  if (!open) {
    kept.SetFloat(title_id + 1, title_rect.Min.x);
    kept.SetFloat(title_id + 2, title_rect.Min.y);
    kept.SetFloat(title_id + 3, title_rect.Max.x);
    kept.SetFloat(title_id + 4, title_rect.Max.y);
  } else {
    title_rect = ImRect(kept.GetFloat(title_id + 1), kept.GetFloat(title_id + 2), kept.GetFloat(title_id + 3),
                        kept.GetFloat(title_id + 4));
  }
  if (top) ImGui::PopStyleColor();
  if (in_row) {
    // The next title begins the bar's item spacing after this one's padded rectangle.
    bar->DC.CursorPos.x = title_rect.Max.x + gap;
  }
  sp.SetCurrentChannel(d, 0);
  pending.rect = title_rect;
  pending.top = top;
  pending.hovered = hovered;
  return open;
}

void end_bar_menu() {
  // Escape closes the open menu (the chords leave it to the menu while one is open).
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) ImGui::CloseCurrentPopup();
  ImGui::EndMenu();
}

void finish_bar_title(bool menu_open) {
  PendingTitle& pending = pending_title();
  if (!pending.list) return;
  // Its menu open (the body says so) or the title hovered, the title lies on the tint.
  if (pending.top && (menu_open || pending.hovered) && pending.rect.GetArea() > 0)
    theme::paint(pending.list, theme::RectShape{{theme::vv(pending.rect.Min), theme::vv(pending.rect.Max)}, 6,
                                                theme::tokens().accent_wash, {}});
  pending.split.Merge(pending.list);
  pending.list = nullptr;
}

bool bar_menu_open(ImGuiContext* context) {
  if (!context) return false;
  for (const ImGuiPopupData& p : context->OpenPopupStack)
    if (p.Window && (p.Window->Flags & ImGuiWindowFlags_ChildMenu)) return true;
  return false;
}

bool begin_submenu(std::string_view label) { return begin_submenu(label, label); }

bool begin_submenu(std::string_view label, std::string_view key) {
  theme::Tokens t = theme::tokens();
  // The row is the toolkit's (it opens the submenu), drawn like every other row of the menu: its
  // own label and arrow are hidden, and the label and one arrow are painted at the rows' size.
  // The row takes the menu's width and leaves the remembered width alone: a label longer than the
  // room before the chevron ends in "…".
  ImGuiWindow* menu = ImGui::GetCurrentWindow();
  const std::string id = "##submenu " + std::string(key);
  // The label and the arrow go on a layer above the row's highlight, where the row will stand.
  const theme::Vec2 at = theme::vv(menu->DC.CursorPos);
  const theme::Rect row{at, {at.x + ImGui::GetContentRegionAvail().x, at.y + 28}};
  ImDrawList* d = theme::dl();
  ImDrawListSplitter layers;
  layers.Split(d, 2);
  layers.SetCurrentChannel(d, 1);
  const float m = row.center().y;
  // The label keeps its own colour whatever the row's state: `text`, or `text_faint` where the
  // menu is disabled; the row's highlight alone shows the pointer on it.
  const bool disabled = (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
  const float x = row.max.x - 12;
  const theme::Color32 ink = disabled ? t.text_faint : t.text;
  const std::string shown = elided({std::string(label), 13, ink}, x - 3.5f - 6 - (row.min.x + 28));
  theme::draw_text_anchored(d, {row.min.x + 28, m}, {0, 0.5f}, shown, 13, ink);
  theme::paint(d, theme::LineShape{{x - 3.5f, m - 3.5f}, {x, m}, {1.4f, t.text_muted}});
  theme::paint(d, theme::LineShape{{x, m}, {x - 3.5f, m + 3.5f}, {1.4f, t.text_muted}});
  layers.SetCurrentChannel(d, 0);
  // The pointer on the row, asked while the menu is still the current window.
  const bool over = !disabled && ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(theme::iv(row.min), theme::iv(row.max));
  const float scale = menu->FontWindowScale;
  ImGui::SetWindowFontScale(scale * 28.0f / std::max(ImGui::GetFontSize(), 1.0f));  // a row 28 high
  // The toolkit's own highlight of the row is square: it is hidden, and the row's highlight is
  // painted with the rows' rounded corners.
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
  for (ImGuiCol c : {ImGuiCol_Header, ImGuiCol_HeaderHovered, ImGuiCol_HeaderActive})
    ImGui::PushStyleColor(c, IM_COL32(0, 0, 0, 0));
  const bool open = ImGui::BeginMenu(id.c_str());
  ImGui::PopStyleColor(4);
  menu->FontWindowScale = scale;
  if (!open) ImGui::SetWindowFontScale(scale);
  if (open || over) theme::paint(d, theme::RectShape{row, 6, t.surface_alt, {}});
  layers.Merge(d);
  if (open) menu_style();
  return open;
}

void end_submenu() {
  pop_menu_style();
  ImGui::EndMenu();
}

}  // namespace client::theme
