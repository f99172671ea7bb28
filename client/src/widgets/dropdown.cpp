#include "client/src/widgets/item.hpp"
#include "client/src/widgets/dropdown.hpp"
#include "client/src/widgets/menu_state.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/toolkit_bridge.hpp"

namespace client::widgets {

namespace {

// Whether the window titled may take this frame's Escape (set by the program from its keyboard
// owner; unset, every dropdown may).
std::function<bool(std::string_view)> escape_gate;

// The Escape an open dropdown closed on in this frame (the frame's number), which the window
// around it then leaves.
int escape_taken_frame = -1;

// The title of the window a dropdown was opened from (its root window, the part of its name
// before "##"), as the modal windows are known to the frame's keyboard owner.
std::string_view host_window_title() {
  const ImGuiWindow* w = ImGui::GetCurrentWindow();
  if (!w || !w->RootWindow || !w->RootWindow->Name) return {};
  const std::string_view name = w->RootWindow->Name;
  return name.substr(0, name.find("##"));
}

// Escape pressed in this frame for an open dropdown: it closes the dropdown. Called once the
// popup's own window has ended, inside the window it was opened from. The Escape is taken, so
// that the window around the dropdown does not close on it too, except where another modal
// window covers that window: the one on top keeps it and closes on it as well.
bool take_escape() {
  if (!escape_pressed()) return false;
  if (dropdown_may_take_escape(host_window_title())) escape_taken_frame = ImGui::GetFrameCount();
  return true;
}

}  // namespace

void set_dropdown_escape_gate(std::function<bool(std::string_view window)> gate) { escape_gate = std::move(gate); }

bool dropdown_may_take_escape(std::string_view window) { return !escape_gate || escape_gate(window); }

bool escape_pressed() {
  return escape_taken_frame != ImGui::GetFrameCount() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
}

namespace {


constexpr uint32_t kOpenPopupKey = 0x0DD0BE11;

Response sense(uint32_t id, theme::Vec2 size, bool click) { return allocate_item(id, size, click); }

void draw_frame(theme::Rect r, float rounding) {
  const ImGuiStyle& s = ImGui::GetStyle();
  theme::AppTheme th = theme::active_theme();
  theme::Color32 fill = theme::tokens().surface;
  ImVec4 bg = s.Colors[ImGuiCol_PopupBg];
  fill = theme::premultiply_bytes(static_cast<uint8_t>(bg.x * 255 + 0.5f), static_cast<uint8_t>(bg.y * 255 + 0.5f),
                           static_cast<uint8_t>(bg.z * 255 + 0.5f), 255);
  ImDrawList* d = theme::dl();
  d->PushClipRectFullScreen();
  theme::paint(d, theme::ShadowShape{r, rounding, {0, 6}, 18, 0, theme::rgba(0, 0, 0, theme::is_dark(th) ? 90 : 40)});
  theme::paint(d, theme::RectShape{r, rounding, fill, {1, theme::tokens().border}});
  d->PopClipRect();
}

}  // namespace

void draw_popup_frame(theme::Rect r, float rounding) { draw_frame(r, rounding); }

uint32_t dropdown_id(std::string_view name, std::initializer_list<uint64_t> numbers) {
  ImGui::PushID(name.data(), name.data() + name.size());
  for (uint64_t n : numbers) ImGui::PushID(static_cast<int>(n ^ (n >> 32)));
  uint32_t id = ImGui::GetID("##dropdown");
  for (std::size_t i = 0; i < numbers.size(); ++i) ImGui::PopID();
  ImGui::PopID();
  return id;
}

std::optional<uint32_t> open_popup() {
  if (auto v = theme::temp_get(kOpenPopupKey)) return static_cast<uint32_t>(*v);
  return std::nullopt;
}

void set_open_popup(std::optional<uint32_t> id) {
  if (id)
    theme::temp_set(kOpenPopupKey, *id);
  else
    theme::temp_remove(kOpenPopupKey);
}

float trigger_width(std::optional<std::string_view> prefix, std::string_view label, float min_width) {
  float pw = prefix ? theme::measure_text(*prefix, 11.5f).x : 0, lw = theme::measure_text(label, 13).x;
  return std::max(min_width, 16 + (prefix ? pw + 6 : 0) + lw + 12 + 18 + 8);
}

Response trigger(std::optional<std::string_view> prefix, std::string_view label, bool open, float min_width) {
  theme::Tokens t = theme::tokens();
  StyledText pre{prefix ? std::string(*prefix) : std::string(), 11.5f, t.text_muted};
  StyledText lab{std::string(label), 13, open ? t.accent : t.text_strong};
  float pw = prefix ? theme::measure_text(pre.text, pre.size).x : 0;
  float w = trigger_width(prefix, label, min_width);
  Response r = sense(ImGui::GetID("##trigger"), {w, 34}, true);
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  bool lit = open || r.hovered;
  theme::paint(theme::dl(), theme::RectShape{r.rect, 17, lit ? t.surface_alt : t.surface, {1, lit ? t.accent : t.border}});
  float x = r.rect.min.x + 16, my = r.rect.center().y;
  // A prefix given takes its room and the 6 after it, as the width counts them; an empty one
  // draws nothing.
  if (prefix) {
    if (!pre.text.empty())
      theme::draw_text(theme::dl(), {x, my - theme::measure_text(pre.text, pre.size).y / 2}, pre.text, pre.size, pre.color);
    x += pw + 6;
  }
  if (!lab.text.empty()) {
    float right = r.rect.max.x - 26;
    theme::dl()->PushClipRect(ImVec2(x, r.rect.min.y), ImVec2(std::max(x, right), r.rect.max.y), true);
    theme::draw_text(theme::dl(), {x, my - theme::measure_text(lab.text, lab.size).y / 2}, lab.text, lab.size, lab.color);
    theme::dl()->PopClipRect();
  }
  theme::Shapes chev;
  theme::paint_chevron(chev, open, t.accent, r.rect.max.x - 17, my);
  theme::paint(theme::dl(), chev);
  return r;
}

Response choice_row(std::string_view label, bool selected) {
  theme::Tokens t = theme::tokens();
  float w = ImGui::GetContentRegionAvail().x;
  ImGui::PushID(label.data(), label.data() + label.size());
  Response r = sense(ImGui::GetID("##row"), {w, 28}, true);
  ImGui::PopID();
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (selected)
    theme::paint(theme::dl(), theme::RectShape{r.rect, 6, t.accent_wash, {1, t.accent}});
  else if (r.hovered)
    theme::paint(theme::dl(), theme::RectShape{r.rect, 6, t.surface_alt, {1, t.border}});
  theme::Color32 col = selected ? t.accent : r.hovered ? t.text_strong : t.text;
  theme::draw_text_anchored(theme::dl(), {r.rect.min.x + 10, r.rect.center().y}, {0, 0.5f}, label, 12.5f, col);
  if (selected) {
    float x = r.rect.max.x - 14, y = r.rect.center().y;
    theme::paint(theme::dl(), theme::LineShape{{x - 4.5f, y}, {x - 1.5f, y + 3}, {1.6f, t.accent}});
    theme::paint(theme::dl(), theme::LineShape{{x - 1.5f, y + 3}, {x + 4.5f, y - 3.5f}, {1.6f, t.accent}});
  }
  return r;
}

void header_row(std::string_view label) {
  ImGui::Dummy(ImVec2(0, 8 - ImGui::GetStyle().ItemSpacing.y));
  float w = ImGui::GetContentRegionAvail().x;
  Response r = sense(0, {w, 18}, false);
  theme::draw_text_anchored(theme::dl(), {r.rect.min.x + 10, r.rect.center().y}, {0, 0.5f}, tracked(label), 10, theme::tokens().accent);
}

namespace dropdown_detail {

std::vector<theme::Rect> popup_rows(theme::Rect trigger, const std::vector<RowSpec>& rows) {
  const float width = std::max(trigger.width(), 160.0f);
  float y = trigger.max.y + 6;
  std::vector<theme::Rect> out;
  for (const RowSpec& row : rows) {
    const float h = row.header ? 26 : 28;
    out.push_back({{trigger.min.x + 6, y}, {trigger.min.x + 6 + width, y + h}});
    y += h + 2;
  }
  return out;
}

std::optional<std::size_t> run(uint32_t id, std::optional<std::string_view> prefix, std::string_view label,
                               float min_width, const std::vector<RowSpec>& rows, bool keep_open) {
  ImGui::PushID(static_cast<int>(id));
  bool open = open_popup() == id;
  Response trig = trigger(prefix, label, open, min_width);
  if (trig.clicked) {
    set_open_popup(open ? std::nullopt : std::optional<uint32_t>(id));
    theme::request_repaint();
  }
  std::optional<std::size_t> chosen;
  if (open_popup() == id) {
    // The popup opens below the trigger, above everything else, and is kept in the window.
    float col_w = std::max(trig.rect.width(), 160.0f);
    float content_h = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
      content_h += (rows[i].header ? 26 : 28) + (i + 1 < rows.size() ? 2 : 0);
    float list_h = std::min(content_h, 320.0f);
    // Below the trigger, moved back inside the window where it would run off its right or foot.
    const ImVec2 popup_size(col_w + 12, list_h + 12), display = ImGui::GetIO().DisplaySize;
    const float px = std::max(std::min(trig.rect.min.x, display.x - popup_size.x), 0.0f);
    const float py = std::max(std::min(trig.rect.max.y, display.y - popup_size.y), 0.0f);
    ImGui::SetNextWindowPos(ImVec2(px, py));
    ImGui::SetNextWindowSize(popup_size);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 6));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 2));
    char name[32];
    std::snprintf(name, sizeof name, "##dropdown_%08x", id);
    ImGui::Begin(name, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    draw_frame({theme::vv(w->Pos), theme::vv(w->Pos) + theme::vv(w->Size)}, 10);
    ImGui::BeginChild("##rows", ImVec2(col_w, list_h), false, content_h > 320 ? 0 : ImGuiWindowFlags_NoScrollbar);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      if (rows[i].header)
        header_row(rows[i].label);
      else if (choice_row(rows[i].label, rows[i].selected).clicked)
        chosen = i;
      ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::End();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
    const ImGuiIO& io = ImGui::GetIO();
    const bool escape = take_escape();
    // A click of any button (released where it was pressed, not dragged) outside the trigger
    // closes it; one inside the popup counts as outside the trigger.
    const float drag = io.MouseDragThreshold * io.MouseDragThreshold;
    bool clicked = false;
    for (int b = 0; b < 3; ++b) clicked = clicked || (io.MouseReleased[b] && io.MouseDragMaxDistanceSqr[b] < drag);
    const bool click_outside = clicked && !trig.rect.contains(theme::vv(io.MousePos));
    if (escape || click_outside) set_open_popup(std::nullopt);
  }
  if (chosen) {
    set_open_popup(keep_open ? std::optional<uint32_t>(id) : std::nullopt);
    theme::request_repaint();
  }
  ImGui::PopID();
  return chosen;
}

}  // namespace dropdown_detail

// ---------------------------------------------------------------------------------------------
// Menus

namespace {

uint32_t menu_key() { return ImGui::GetCurrentWindow()->ID ^ 0x4D454E55u; }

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
  ImGui::Dummy(ImVec2(min_w, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 2));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10, 5));
  ImGui::PushStyleColor(ImGuiCol_Text, theme::to_toolkit(t.text));
  // Hovered, pressed and open rows (a submenu's row while it is open) alike.
  ImGui::PushStyleColor(ImGuiCol_HeaderHovered, theme::to_toolkit(t.surface_alt));
  ImGui::PushStyleColor(ImGuiCol_HeaderActive, theme::to_toolkit(t.surface_alt));
  ImGui::PushStyleColor(ImGuiCol_Header, theme::to_toolkit(t.surface_alt));
}

void pop_menu_style() {
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar(2);
}

void menu_separator() {
  float w = std::max(ImGui::GetContentRegionAvail().x, menu_width().value_or(0));
  Response r = sense(0, {w, 7}, false);
  float y = r.rect.center().y;
  theme::paint(theme::dl(), theme::RectShape{{{r.rect.min.x + 10, y - 0.5f}, {r.rect.min.x + w - 10, y + 0.5f}}, 0, theme::tokens().border, {}});
}

void menu_note(std::string_view text) {
  const theme::Tokens t = theme::tokens();
  const float desired = theme::measure_text(text, 13).x + 28 + 10;
  const std::optional<float> remembered = menu_width();
  if (desired > remembered.value_or(0)) {
    theme::temp_set(menu_key(), desired);
    theme::request_repaint();
  }
  const float w = std::max({desired, remembered.value_or(0), ImGui::GetContentRegionAvail().x});
  const Response r = sense(0, {w, 28}, false);
  theme::draw_text_anchored(theme::dl(), {r.rect.min.x + 28, r.rect.center().y}, {0, 0.5f}, text, 13, t.text);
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
  Response r = sense(ImGui::GetID("##item"), {w, 28}, m.enabled);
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

bool begin_bar_menu(const char* title) {
  theme::Tokens t = theme::tokens();
  ImDrawList* d = theme::dl();
  ImDrawListSplitter sp;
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
                    ImGui::IsMouseHoveringRect(at, ImVec2(at.x + label.x + 2 * pad.x, at.y + label.y + 2 * pad.y));
  const bool was_open = ImGui::IsPopupOpen(title);
  // Where the title stood while its menu was closed, kept in the bar's own memory: once the menu
  // is begun, its window has taken the place of the last item, title and all.
  const ImGuiID title_id = bar->GetID(title);
  if (top) ImGui::PushStyleColor(ImGuiCol_Text, theme::to_toolkit(over || was_open ? t.text_strong : t.text));
  bool open = ImGui::BeginMenu(title);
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
  sp.SetCurrentChannel(d, 0);
  // Open (the pointer on the title or in its menu) or hovered, the title lies on the tint.
  if (top && (open || hovered) && title_rect.GetArea() > 0)
    theme::paint(d, theme::RectShape{{theme::vv(title_rect.Min), theme::vv(title_rect.Max)}, 6, t.accent_wash, {}});
  sp.Merge(d);
  if (open) menu_style();
  return open;
}

void end_bar_menu() {
  // Escape closes the open menu (the chords leave it to the menu while one is open).
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) ImGui::CloseCurrentPopup();
  pop_menu_style();
  ImGui::EndMenu();
}

bool bar_menu_open(ImGuiContext* context) {
  if (!context) return false;
  for (const ImGuiPopupData& p : context->OpenPopupStack)
    if (p.Window && (p.Window->Flags & ImGuiWindowFlags_ChildMenu)) return true;
  return false;
}

bool begin_submenu(std::string_view label) {
  theme::Tokens t = theme::tokens();
  // The row is the toolkit's (it opens the submenu), drawn like every other row of the menu: its
  // own label and arrow are hidden, and the label and one arrow are painted at the rows' size.
  // The row takes the menu's width and leaves the remembered width alone: a label longer than the
  // room before the chevron ends in "…".
  ImGuiWindow* menu = ImGui::GetCurrentWindow();
  const std::string id = "##submenu " + std::string(label);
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

// The Escape an open popup of the module closes on (the colour picker's).
bool take_popup_escape() { return take_escape(); }

}  // namespace client::widgets
