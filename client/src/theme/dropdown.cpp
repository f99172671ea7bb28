#include "client/src/theme/item.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/theme/menu_state.hpp"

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
#include "base/src/whole_numbers.hpp"

namespace client::theme {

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
// The frame in which the open popup's owner last drew it.
constexpr uint32_t kPopupShownKey = 0x0DD0BE12;

Response sense(uint32_t id, theme::Vec2 size, bool click) { return allocate_item(id, size, click); }

void draw_frame(theme::Rect r, float rounding) {
  const ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_PopupBg];
  draw_popup_frame(r, rounding,
                   theme::premultiply_bytes(base::unit_byte(bg.x), base::unit_byte(bg.y), base::unit_byte(bg.z), 255));
}

}  // namespace

void draw_popup_frame(theme::Rect r, float rounding) { draw_frame(r, rounding); }

void draw_popup_frame(theme::Rect r, float rounding, theme::Color32 fill) {
  ImDrawList* d = theme::dl();
  d->PushClipRectFullScreen();
  theme::paint(d, theme::popup_shadow(theme::active_theme(), r, rounding));
  theme::paint(d, theme::RectShape{r, rounding, fill, {1, theme::tokens().border}});
  d->PopClipRect();
}

uint32_t dropdown_id(std::string_view name, std::initializer_list<uint64_t> numbers) {
  ImGui::PushID(name.data(), name.data() + name.size());
  for (uint64_t n : numbers) ImGui::PushID(static_cast<int>(n ^ (n >> 32)));
  uint32_t id = ImGui::GetID("##dropdown");
  for (std::size_t i = 0; i < numbers.size(); ++i) ImGui::PopID();
  ImGui::PopID();
  return id;
}

std::optional<uint32_t> open_popup() {
  const std::optional<double> v = theme::temp_get(kOpenPopupKey);
  if (!v) return std::nullopt;
  // A popup whose owner was not drawn in the last frame (its row went away with the tool, its
  // window closed) is closed: left open, it would come back unasked with the next owner of its id.
  const std::optional<double> shown = theme::temp_get(kPopupShownKey);
  if (!shown || *shown + 1 < ImGui::GetFrameCount()) {
    set_open_popup(std::nullopt);
    return std::nullopt;
  }
  return static_cast<uint32_t>(*v);
}

void set_open_popup(std::optional<uint32_t> id) {
  if (id) {
    theme::temp_set(kOpenPopupKey, *id);
    popup_shown();
  } else {
    theme::temp_remove(kOpenPopupKey);
    theme::temp_remove(kPopupShownKey);
  }
}

bool any_popup_open() { return ImGui::GetCurrentContext() && open_popup().has_value(); }

void popup_shown() { theme::temp_set(kPopupShownKey, ImGui::GetFrameCount()); }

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
    popup_shown();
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
    const theme::Rect popup_rect{theme::vv(w->Pos), theme::vv(w->Pos) + theme::vv(w->Size)};
    draw_frame(popup_rect, 10);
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
    const bool escape = take_escape();
    // A click of any button outside the trigger closes it; one inside the popup counts as outside
    // the trigger, also where a popup moved up at the window's foot lies over its own trigger. The
    // click that opened the popup in this frame was the trigger's, wherever the popup now lies.
    const theme::Vec2 mouse = theme::vv(ImGui::GetIO().MousePos);
    const bool on_trigger = trig.clicked || (trig.rect.contains(mouse) && !popup_rect.contains(mouse));
    const bool click_outside = any_click_now() && !on_trigger;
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

// The Escape an open popup of the module closes on (the colour picker's).
bool take_popup_escape() { return take_escape(); }

}  // namespace client::theme
