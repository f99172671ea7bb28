#include "client/src/pdf/page_ops.hpp"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "imgui.h"
#include "imgui_internal.h"

#include "base/src/utf8.hpp"
#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/base_controls.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/toolkit_bridge.hpp"

namespace client::pdf::page_ops {

namespace {

using theme::Color32;
using theme::rgb;
using theme::rgba;

constexpr Color32 kGold = rgb(212, 175, 55);
constexpr Color32 kDarkText = rgb(28, 24, 18);
constexpr Color32 kCaption = rgb(150, 142, 132);
constexpr Color32 kSelectedLabel = rgb(200, 170, 120);
constexpr Color32 kErrorRed = rgb(226, 110, 90);
constexpr Color32 kLightText = rgb(240, 235, 230);

using theme::last_rect;

void text(std::string_view s, float size, Color32 color) { theme::label(theme::StyledText{std::string(s), size, color}); }

// A radio button whose label is drawn at `size` points and whose circle is as tall as that line
// with 2 points above and below (the style's frame padding would make it a button's height); the
// rectangle it took.
bool radio(const char* label, bool on, float size, theme::Rect* at) {
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {ImGui::GetStyle().FramePadding.x, 2});
  const bool clicked = theme::radio_button(label, on, size);
  *at = last_rect();
  ImGui::PopStyleVar();
  return clicked;
}

}  // namespace

MergeDialogSizes merge_dialog_sizes(theme::Vec2 screen) {
  MergeDialogSizes s;
  s.dialog = {std::clamp(screen.x - 120, 360.0f, 880.0f), std::clamp(screen.y - 130, 300.0f, 660.0f)};
  s.strip_height = std::clamp(s.dialog.y - 250, 80.0f, 320.0f);
  const float h = s.strip_height - 34;
  s.thumbnail = {0.77f * h, h};
  return s;
}

bool MergeSelection::selected(std::size_t page) const {
  const auto* pages = std::get_if<std::vector<std::size_t>>(&result);
  return pages && std::find(pages->begin(), pages->end(), page) != pages->end();
}

std::string MergeSelection::status(uint32_t page_count) const {
  if (const auto* e = std::get_if<SelectionError>(&result)) return e->text();
  return fmt::format("{} of {} pages selected", std::get<std::vector<std::size_t>>(result).size(), page_count);
}

bool MergeSelection::can_add(bool has_source_bytes) const {
  const auto* pages = std::get_if<std::vector<std::size_t>>(&result);
  return pages && !pages->empty() && has_source_bytes;
}

MergeSelection merge_selection(const MergeDialogState& state) {
  return MergeSelection{shared::page_selection::parse_page_selection(state.selection, state.source_page_count.value_or(0))};
}

MergeDialogAnswer render_merge_modal(MergeDialogState& state, const theme::ModalRule& modal_rule) {
  MergeDialogAnswer answer;
  // An Escape closes the dialog before anything of it is drawn, its blocking area included.
  // The toolkit's keys are read by their index in its key map, not by its own key names.
  if (frame::escape_for("Add Pages")) {
    answer.cancel = true;
    return answer;
  }
  const MergeSelection sel = merge_selection(state);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const MergeDialogSizes sizes = merge_dialog_sizes({display.x, display.y});
  const theme::Tokens& tk = theme::tokens_for(theme::active_theme());

  // The dialog's own blocking area, among the floating windows under it.
  theme::blocking_area(kMergeBlockingArea);
  if (theme::begin_modal_window("Add Pages", sizes.dialog)) {
    // Title row.
    text("Add Pages", 14, tk.text);
    ImGui::SameLine(ImGui::GetContentRegionMax().x - 34);
    if (theme::icon_button_sized(theme::icon_close, tk.text, 34).clicked) answer.cancel = true;
    theme::extra_gap(12);

    // Everything between the title and the buttons scrolls once it is taller than the room the
    // buttons leave, so that they stay inside the window however small the screen; otherwise the
    // body is as tall as it was drawn the frame before, and the rule and buttons follow it.
    const float kFooter = 1 + 12 + 34 + 2 * ImGui::GetStyle().ItemSpacing.y;
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID body_height = ImGui::GetID("merge_body_height");
    const float room = std::max(ImGui::GetContentRegionAvail().y - kFooter, 1.0f);
    ImGui::BeginChild("merge_body", {0, std::min(storage->GetFloat(body_height, room), room)}, false);

    // Source row.
    if (state.source_path) {
      std::string name = std::filesystem::path(*state.source_path).filename().string();
      if (name.empty() || !base::utf8_valid(name)) name = "selected PDF";
      text(name, 15, tk.text);
      if (state.source_page_count) {
        ImGui::SameLine();
        text(fmt::format("\u00B7 {} pages", *state.source_page_count), 12, tk.text);
      }
      theme::extra_gap(10);
    }

    // Preview strip.
    ImGui::BeginChild("merge_preview_strip", {0, sizes.strip_height}, false, ImGuiWindowFlags_HorizontalScrollbar);
    if (!state.previews) {
      theme::extra_gap(sizes.strip_height / 2 - 12);
      (void)theme::spinner(8, tk.text_muted);  // the previews are being made
    } else {
      // Within a tile the label comes exactly 4 points under the picture, clear of the strip's
      // scroll bar.
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
      for (std::size_t i = 0; i < state.previews->size(); ++i) {
        if (i > 0) ImGui::SameLine(0, 10);
        ImGui::BeginGroup();
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImVec2 end{at.x + sizes.thumbnail.x, at.y + sizes.thumbnail.y};
        ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>((*state.previews)[i])),
                     {sizes.thumbnail.x, sizes.thumbnail.y});
        const bool on = sel.selected(i);
        const theme::Rect tile{theme::vv(at), theme::vv(end)};
        // The cover and the faint edge are stored colours like every other of the dialog's.
        theme::paint(ImGui::GetWindowDrawList(),
                     on ? theme::RectShape{tile, 4, theme::kTransparent, {2, kGold}}
                        : theme::RectShape{tile, 4, rgba(0, 0, 0, 160), {1, rgba(75, 75, 75, 18)}});
        theme::extra_gap(4);
        text(fmt::format("Page {}", i + 1), 11, on ? kSelectedLabel : kCaption);
        ImGui::EndGroup();
      }
      ImGui::PopStyleVar();
    }
    ImGui::EndChild();

    theme::extra_gap(12);
    theme::draw_modal_rule(modal_rule);
    theme::extra_gap(12);

    // Where and which pages.
    ImGui::BeginGroup();
    text("WHERE", 10.5f, kCaption);
    theme::extra_gap(6);
    if (radio("Add to top", !state.at_bottom, 14, &answer.top_radio)) state.at_bottom = false;
    if (radio("Add to bottom", state.at_bottom, 14, &answer.bottom_radio)) state.at_bottom = true;
    ImGui::EndGroup();
    ImGui::SameLine(0, 28);
    ImGui::BeginGroup();
    text("PAGES", 10.5f, kCaption);
    theme::extra_gap(6);
    const float field_width = std::max(ImGui::GetContentRegionAvail().x - 320, 180.0f);
    theme::sized_field(theme::FontId{13, theme::Family::Proportional}, theme::FieldEditor{"merge_pages", state.selection, ""}, theme::style_fields, field_width, 13 + 12, 8);
    // In error the field's own outline is red: the same 1-point rounded stroke, laid over it.
    if (sel.is_error())
      theme::paint(ImGui::GetWindowDrawList(),
                   theme::RectShape{last_rect(), theme::fields_styled_by(theme::style_fields).rounding, theme::kTransparent, {1, kErrorRed}});
    theme::extra_gap(5);
    text("all  \u00B7  3  \u00B7  1-14  \u00B7  1,3,5-7", 11, kCaption);
    theme::extra_gap(3);
    // The frame's one parse, as the tiles and the outline read it: a keystroke shows in the next.
    text(sel.status(state.source_page_count.value_or(0)), 11.5f, sel.is_error() ? kErrorRed : tk.text);
    if (state.error) text(*state.error, 11.5f, kErrorRed);
    ImGui::EndGroup();

    if (!state.at_bottom) text("Existing markups move down with their pages.", 11.5f, kCaption);
    if (state.in_room) text("Everyone in the room will see the new pages.", 11.5f, kCaption);
    theme::extra_gap(14);
    // The body's whole height, its last gap included: a height short of it by even a point would
    // give the body a scroll bar of its own where everything fits.
    storage->SetFloat(body_height, ImGui::GetCursorPosY());
    ImGui::EndChild();
    theme::draw_modal_rule(modal_rule);
    theme::extra_gap(12);

    // Buttons.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {16, 7});
    const bool enabled = sel.can_add(state.has_source_bytes);
    theme::ButtonSpec add{theme::StyledText{"Add Pages", 13, enabled ? kDarkText : kCaption},
                          enabled ? kGold : rgba(61, 61, 61, 12), theme::kTransparent, 0, 7};
    // Disabled, it takes no pointer, but keeps its own grey: the toolkit's fading of a disabled
    // item would draw the faint fill and the caption grey paler still.
    const float alpha = ImGui::GetStyle().Alpha;
    ImGui::BeginDisabled(!enabled);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, alpha);
    const auto add_response = theme::add(add);
    ImGui::PopStyleVar();
    ImGui::EndDisabled();
    answer.add_button = last_rect();
    if (enabled && add_response.clicked) answer.apply = true;
    // The row's item spacing and the 8 points named between the two buttons.
    ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x + 8);
    // The light label on the faint grey fill reads on the dark theme only; on the light themes the
    // label takes the theme's text colour, or it would vanish into the cream.
    const Color32 cancel_text = theme::is_dark(theme::active_theme()) ? kLightText : theme::tokens().text;
    theme::ButtonSpec cancel{theme::StyledText{"Cancel", 13, cancel_text}, rgba(66, 66, 66, 14), theme::kTransparent,
                             0, 7};
    if (theme::add(cancel).clicked) answer.cancel = true;
    answer.cancel_button = last_rect();
    ImGui::PopStyleVar();
  }
  theme::end_modal();
  if (answer.cancel) answer.apply = false;
  return answer;
}

}  // namespace client::pdf::page_ops
