#include "client/src/theme/base_controls.hpp"

#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include <algorithm>
#include <optional>
#include <utility>

#include "imgui_internal.h"

namespace client::theme {

SizedFont::SizedFont(Family family, float size) {
  ImGui::PushFont(font_for(family, size));
  was_ = ImGui::GetCurrentWindow()->FontWindowScale;
  ImGui::SetWindowFontScale(size / std::max(GImGui->FontBaseSize, 1.0f));
}

SizedFont::~SizedFont() {
  ImGui::SetWindowFontScale(was_);
  ImGui::PopFont();
}

namespace {

// The label of a base control in a text size: the button text style unless the caller gives one.
class LabelSize {
 public:
  explicit LabelSize(float size) : font_(Family::Proportional, size) {}

 private:
  SizedFont font_;
};

StateFills widget_fills(theme::AppTheme theme) {
  return {theme::widget_fill(theme, theme::WidgetState::Idle), theme::widget_fill(theme, theme::WidgetState::Hovered),
          theme::widget_fill(theme, theme::WidgetState::Pressed)};
}

// The fills of a framed widget in each state (a check or radio box, a slider, a drag box): the
// widget fills unless given, not the text-field background that the toolkit's frame colour holds.
class BoxFills {
 public:
  explicit BoxFills(theme::AppTheme theme) : BoxFills(widget_fills(theme)) {}
  explicit BoxFills(const StateFills& f) {
    ImGui::PushStyleColor(ImGuiCol_FrameBg, theme::to_toolkit(f.idle));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, theme::to_toolkit(f.hovered));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, theme::to_toolkit(f.pressed));
  }
  ~BoxFills() { ImGui::PopStyleColor(3); }
  BoxFills(const BoxFills&) = delete;
  BoxFills& operator=(const BoxFills&) = delete;
};

// The state the widget of `id` is in, as far as it is known before the widget runs: pressed
// while it holds the pointer, hovered when the pointer was over it in the last frame.
theme::WidgetState state_before(ImGuiID id) {
  const ImGuiContext& g = *GImGui;
  if (g.ActiveId == id) return theme::WidgetState::Pressed;
  if (g.HoveredIdPreviousFrame == id) return theme::WidgetState::Hovered;
  return theme::WidgetState::Idle;
}

// The state after the widget ran, from its own item flags.
theme::WidgetState state_after() {
  if (ImGui::IsItemActive()) return theme::WidgetState::Pressed;
  if (ImGui::IsItemHovered()) return theme::WidgetState::Hovered;
  return theme::WidgetState::Idle;
}

void outline(ImVec2 min, ImVec2 max, const theme::StateLook& look, bool round = false) {
  if (look.outline_width <= 0 || look.outline.a == 0) return;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (round) {
    // The toolkit's radio circle: centred on the square, one point less than its side across.
    const ImVec2 c(IM_ROUND((min.x + max.x) * 0.5f), IM_ROUND((min.y + max.y) * 0.5f));
    dl->AddCircle(c, (max.x - min.x - 1) * 0.5f, theme::to_toolkit(look.outline), 0, look.outline_width);
    return;
  }
  dl->AddRect(min, max, theme::to_toolkit(look.outline), ImGui::GetStyle().FrameRounding, 0, look.outline_width);
}

// Runs a framed widget with the text of its state, its own frame border off, then outlines the
// frame in the state the widget ended in. The text is the state known before the call (a
// change of state shows its text colour from the next frame, which is asked for at once).
// A label given its own colour keeps it in every state.
template <class Widget, class Frame>
bool framed(const char* label, Widget&& widget, Frame&& frame_of, bool round = false,
            std::optional<theme::Color32> text = std::nullopt) {
  const theme::AppTheme theme = theme::active_theme();
  const theme::WidgetState before = state_before(ImGui::GetID(label));
  ImGui::PushStyleColor(ImGuiCol_Text, theme::to_toolkit(text.value_or(theme::widget_look(theme, before).text)));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  const bool result = widget();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  const theme::WidgetState after = state_after();
  const auto [min, max] = frame_of();
  outline(min, max, theme::widget_look(theme, after), round);
  if (after != before) theme::request_repaint();
  return result;
}

std::pair<ImVec2, ImVec2> item_rect() { return {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}; }

// The square of a check or radio box: one frame high at the item's start.
std::pair<ImVec2, ImVec2> box_rect() {
  const ImVec2 min = ImGui::GetItemRectMin();
  const float side = ImGui::GetFrameHeight();
  return {min, ImVec2(min.x + side, min.y + side)};
}

}  // namespace

float label_width(std::string_view text) {
  const float size = theme::text_styles().button;
  return theme::font_for(theme::Family::Proportional, size)
      ->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size())
      .x;
}

bool button(const char* label, ImVec2 size) {
  const LabelSize text(theme::text_styles().button);
  return framed(
      label, [&] { return ImGui::Button(label, size); }, item_rect);
}

bool checkbox(const char* label, bool* value, float text_size, std::optional<Color32> text_colour) {
  const LabelSize text(text_size > 0 ? text_size : theme::text_styles().button);
  const BoxFills fills(theme::active_theme());
  return framed(
      label, [&] { return ImGui::Checkbox(label, value); }, box_rect, false, text_colour);
}

bool radio_button(const char* label, bool active, float text_size) {
  const LabelSize text(text_size > 0 ? text_size : theme::text_styles().button);
  const BoxFills fills(theme::active_theme());
  return framed(
      label, [&] { return ImGui::RadioButton(label, active); }, box_rect, true);
}

bool slider_float(const char* label, float* value, float min, float max, const char* format,
                  std::optional<StateFills> fills) {
  const BoxFills box(fills.value_or(widget_fills(theme::active_theme())));
  return framed(
      label, [&] { return ImGui::SliderFloat(label, value, min, max, format); }, item_rect);
}

bool slider_int(const char* label, int* value, int min, int max, const char* format) {
  const BoxFills box(theme::active_theme());
  return framed(
      label, [&] { return ImGui::SliderInt(label, value, min, max, format); }, item_rect);
}

bool drag_int(const char* label, int* value, float speed, int min, int max, const char* format, ImGuiSliderFlags flags) {
  const BoxFills box(theme::active_theme());
  return framed(
      label, [&] { return ImGui::DragInt(label, value, speed, min, max, format, flags); }, item_rect);
}

bool filled_button(const char* label, ImVec2 size, Color32 fill, float rounding, float text_size, Color32 text) {
  const LabelSize font(text_size);
  for (ImGuiCol k : {ImGuiCol_Button, ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive})
    ImGui::PushStyleColor(k, theme::to_toolkit(fill));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, rounding);
  const bool clicked = framed(
      label, [&] { return ImGui::Button(label, size); }, item_rect, false, text);
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(3);
  return clicked;
}

bool selectable(const char* label, bool selected, ImGuiSelectableFlags flags, ImVec2 size) {
  const LabelSize text(theme::text_styles().button);
  const theme::AppTheme theme = theme::active_theme();
  const theme::StateLook look = selected ? theme::selection_look(theme) : theme::widget_look(theme, state_before(ImGui::GetID(label)));
  ImGui::PushStyleColor(ImGuiCol_Text, theme::to_toolkit(look.text));
  const bool result = ImGui::Selectable(label, selected, flags, size);
  ImGui::PopStyleColor();
  if (selected) outline(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), theme::selection_look(theme));
  return result;
}

}  // namespace client::theme
