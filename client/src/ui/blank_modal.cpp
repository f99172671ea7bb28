/*
 * Draws the blank-pages dialog once a frame and turns clicks and typed text into edits of a
 * BlankModalState that the caller owns. clamp_count and parse_page_count hold the page count in
 * range, while choose_custom and choose_swatch keep colour, hex text, custom flag and error in
 * step. render applies edits in drawing order, so what is drawn later in a frame already sees
 * them. It answers with Cancel, with a Confirm copied from the state, or with nothing while the
 * dialog stays open; dropping the state after an answer is the caller's part.
 */
#include "client/src/ui/blank_modal.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <fmt/format.h>

#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/ui/dialog_kit.hpp"
#include "client/src/theme/controls.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::ui::blank_modal {

// Keeps the text exactly as typed, so a half-finished code stays in the field. Text that does not
// parse sets the error but leaves color at its last valid value, which the preview and Confirm go
// on using. custom is set even when the colour equals a swatch's, so no swatch looks selected.
void BlankModalState::choose_custom(std::string_view text) {
  hex_text = std::string(text);
  custom = true;
  if (auto c = pdf::parse_hex(text)) {
    color = *c;
    error.reset();
  } else {
    error = "That is not a colour \u2014 try #F4ECD8.";
  }
}

// Rewrites the hex text from the colour, so the field follows the swatch and an error from earlier
// typing goes away.
void BlankModalState::choose_swatch(pdf::PageColor c) {
  color = c;
  hex_text = pdf::to_hex(c);
  custom = false;
  error.reset();
}

// The 64-bit minimum comes before the cast: 4294967297 narrowed first would wrap to 1 instead of
// giving the maximum.
uint64_t clamp_count(uint64_t n) {
  return pdf::clamp_page_count(static_cast<uint32_t>(std::min<uint64_t>(n, pdf::kMaxBlankPages)));
}

// Trims white space and one leading plus, then requires the digits to reach the end of the text: "
// +12 " gives 12, while "3.5" stops at the point and "++5" keeps a sign, so both give 1. A number
// too large for 64 bits also gives 1, not the maximum, because from_chars reports it as an error.
uint64_t parse_page_count(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return 1;
  text = text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || text.front() == '-') return 1;
  uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return 1;
  return clamp_count(n);
}

std::string_view blank_title(BlankPlacement p) {
  return p == BlankPlacement::NewScore ? "Create Blank Page" : "Insert Blank Pages";
}

std::string confirm_caption(const BlankModalState& s) {
  if (s.placement == BlankPlacement::NewScore) return "Create";
  return fmt::format("Insert {} {}", s.page_count, s.page_count == 1 ? "page" : "pages");
}

Confirm confirm(const BlankModalState& s) { return Confirm{s.color, s.placement, s.page_count}; }

// Clamps again, since a Confirm carries its count as a plain number that anyone can fill in. The
// placement is not read.
pdf::BlankPdfSpec new_score_spec(const Confirm& c) {
  pdf::BlankPdfSpec s;
  s.page_count = static_cast<uint32_t>(clamp_count(c.page_count));
  s.color = c.color;
  return s;
}

namespace {
using theme::Response;

using dialog_kit::gap;
using dialog_kit::title_row;

theme::Color32 page_color(pdf::PageColor c) { return theme::rgb(c.r, c.g, c.b); }
// The rule and the buttons under the blank-page dialog's body, with the window's bottom margin.
constexpr float kBlankFooter = 16 + 1 + 16 + 44 + 24;
// The blank-page dialog's content width; the modal frame's side margins come on top of it.
constexpr float kBlankContent = 460;
// Its two text fields: 15-point text with inner margins of 7 (count) and 6 (hex) above and below.
constexpr float kBlankCountField = 15 + 2 * 7;
constexpr float kBlankHexField = 15 + 2 * 6;

// A chip of the "WHERE" choice: the selected look when on, otherwise the neutral skin.
theme::Response placement_chip(std::string_view label, bool on) {
  return on ? theme::toggle_chip(label, true) : dialog_kit::neutral_chip(label);
}
}  // namespace

// The two early returns leave layout unwritten; a frame that draws the window replaces all of it
// at the end.
std::optional<BlankChoice> render(BlankModalState& s, AppTheme th, BlankLayout* layout) {
  BlankLayout drawn;
  (void)th;
  theme::shield("blank_modal_shield");
  // Escape is taken before the window is begun, so this return owes no end_modal.
  if (frame::escape_for("Insert blank page")) return Cancel{};
  std::optional<BlankChoice> choice;
  const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
  if (!theme::begin_modal_window("blank_modal", {kBlankContent + frame.margin_left + frame.margin_right, 0})) return choice;
  const theme::Tokens tk = theme::tokens();
  // The WHERE chips and their note use the placement from the start of the frame. Reading it live,
  // a click on the first chip while the second is selected would draw neither as selected for that
  // frame.
  const BlankPlacement at_start = s.placement;
  if (title_row(blank_title(s.placement))) choice = Cancel{};
  gap(16);
  theme::rule();
  gap(16);
  // The body scrolls when the screen is too short for it, so that the buttons below stay inside
  // the window: it is as tall as it was last drawn, at most what the screen leaves.
  ImGuiStorage* remembered = ImGui::GetStateStorage();
  // Key and storage are taken from the outer window before BeginChild, because inside the child
  // both would be the child's own. The height written at the end of the body is thus found here in
  // the next frame; 440 serves until there is one. With a 600-point screen and the cursor at 80,
  // room is 600 - 80 - 101 - 40 = 379, so a body of 440 scrolls. It never gets less than 120.
  const ImGuiID body_key = ImGui::GetID("blank_body_height");
  const float natural = remembered->GetFloat(body_key, 440);
  const float room = ImGui::GetIO().DisplaySize.y - ImGui::GetCursorPosY() - kBlankFooter - 40;
  ImGui::BeginChild("blank_body", ImVec2(0, std::max(std::min(natural, room), 120.0f)), false);
  theme::eyebrow("NUMBER OF PAGES");
  gap(8);
  const float count_row = ImGui::GetCursorPosY();
  ImGui::BeginDisabled(s.page_count <= 1);
  const auto minus = dialog_kit::neutral_chip("-", 44);
  drawn.minus = minus.rect;
  if (minus.clicked) s.page_count = clamp_count(s.page_count - 1);
  ImGui::EndDisabled();
  ImGui::SameLine();
  // The text is rebuilt from the number each frame, and only the number is kept in the state. The
  // field is 29 points high, so it starts (34 - 29) / 2 = 2.5 points below the top of the row.
  std::string count = std::to_string(s.page_count);
  // The field stands in the middle of the chips' 34-point row.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (34 - kBlankCountField) / 2);
  const auto count_field = theme::sized_field(theme::FontId{15, theme::Family::Proportional}, theme::FieldEditor{"##blank_count", count, ""}, theme::style_fields, 120, kBlankCountField, 8);
  drawn.count_field = count_field.rect;
  if (count_field.changed) s.page_count = parse_page_count(count);
  ImGui::SameLine();
  // SameLine goes on at the lowered field's height, so the chip, and the label after it, are moved
  // back up to the top of the row.
  ImGui::SetCursorPosY(count_row);
  // Tested after the minus chip and the field have made their edits, so it goes by this frame's
  // count.
  ImGui::BeginDisabled(s.page_count >= pdf::kMaxBlankPages);
  const auto plus = dialog_kit::neutral_chip("+", 44);
  drawn.plus = plus.rect;
  if (plus.clicked) s.page_count = clamp_count(s.page_count + 1);
  ImGui::EndDisabled();
  ImGui::SameLine(0, 8);
  ImGui::SetCursorPosY(count_row);
  theme::label({fmt::format("up to {}", pdf::kMaxBlankPages), 11.5f, tk.text_muted});
  gap(16);
  theme::eyebrow("PAGE BACKGROUND COLOR");
  gap(8);
  for (std::size_t i = 0; i < std::size(kBlankSwatchRow); ++i) {
    const BlankSwatch& sw = kBlankSwatchRow[i];
    // All swatches share the button name "swatch"; the pushed index keeps their ids apart.
    ImGui::PushID(static_cast<int>(i));
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton("swatch", ImVec2(68, 50));
    drawn.swatches.push_back({{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
                              {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}});
    const bool hovered = ImGui::IsItemHovered();
    // Read before the click below is applied, so a newly chosen swatch gets its outline in the
    // next frame, while the preview further down shows the colour at once.
    const bool selected = s.swatch_selected(sw.color);
    theme::Shapes shapes;
    const theme::Rect block{{p.x, p.y}, {p.x + 68, p.y + 34}};
    const theme::Stroke outline = selected  ? theme::Stroke{2, theme::rgb(0xE8, 0xB6, 0x65)}
                                  : hovered ? theme::Stroke{1, theme::rgb(0x5A, 0x4A, 0x38)}
                                            : theme::Stroke{1, tk.border};
    shapes.push_back(theme::RectShape{block, 12, page_color(sw.color), outline});
    // The name is centred on a point 7 points above the cell's bottom, below the colour block.
    const theme::Vec2 name_at{p.x + 34, p.y + 50 - 7};
    const theme::Vec2 name = theme::measure_text(sw.label, 10);
    drawn.swatch_labels.push_back({{name_at.x - name.x / 2, name_at.y - name.y / 2},
                                   {name_at.x + name.x / 2, name_at.y + name.y / 2}});
    shapes.push_back(theme::TextShape{name_at,
                                      {0.5f, 0.5f},
                                      std::string(sw.label),
                                      10,
                                      theme::Family::Proportional,
                                      selected ? theme::rgb(0xE8, 0xB6, 0x65) : theme::rgb(0x96, 0x8E, 0x84)});
    theme::paint(ImGui::GetWindowDrawList(), shapes);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (clicked) s.choose_swatch(sw.color);
    ImGui::PopID();
    // The row goes on below when the next swatch would pass the dialog's edge.
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    // The last item is still the swatch's button, as painting into the draw list adds none. With a
    // spacing of 8, a cell ending at x = 440 needs the edge at 440 + 8 + 68 = 516 or beyond for
    // the next one to stay in the row.
    if (i + 1 < std::size(kBlankSwatchRow) && ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + 68 <= right)
      ImGui::SameLine();
  }
  gap(8);
  theme::label({"Custom", 12.5f, s.custom ? tk.accent : tk.text_muted});
  ImGui::SameLine();
  // The field edits a copy, because choose_custom replaces hex_text and then reads its argument
  // again.
  std::string hex = s.hex_text;
  const auto hex_field = theme::sized_field(theme::FontId{15, theme::Family::Proportional}, theme::FieldEditor{"##blank_hex", hex, "#F4ECD8"}, theme::style_fields, 120, kBlankHexField, 8);
  drawn.hex_field = hex_field.rect;
  if (hex_field.changed) s.choose_custom(hex);
  if (s.error) {
    gap(4);
    theme::label({*s.error, 11.5f, theme::rgb(0xD6, 0x6A, 0x54)});
  }
  if (s.placement != BlankPlacement::NewScore) {
    gap(16);
    theme::eyebrow("WHERE");
    gap(8);
    const auto append = placement_chip("Append to end", at_start == BlankPlacement::After);
    drawn.append = append.rect;
    if (append.clicked) s.placement = BlankPlacement::After;
    ImGui::SameLine();
    const auto prepend = placement_chip("Prepend to beginning", at_start == BlankPlacement::Before);
    drawn.prepend = prepend.rect;
    if (prepend.clicked) s.placement = BlankPlacement::Before;
    if (at_start == BlankPlacement::Before) {
      gap(4);
      theme::label({"Existing markups move down with their pages.", 11.5f, tk.text_muted});
    }
  }
  gap(16);
  theme::eyebrow("PREVIEW");
  gap(8);
  {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The sheet has Letter proportions, 96 × 612 / 792 = 74.18, for insertions too. Dummy reserves
    // its place, since painting alone does not move the cursor.
    ImGui::Dummy(ImVec2(74.18f, 96));
    theme::paint(ImGui::GetWindowDrawList(),
                 theme::RectShape{{{p.x, p.y}, {p.x + 74.18f, p.y + 96}}, 3, page_color(s.color), {1, tk.border}});
    ImGui::SameLine(0, 12);
    ImGui::BeginGroup();
    if (s.placement == BlankPlacement::NewScore) {
      theme::label({"Letter Portrait", 13, tk.text});
      theme::label({"612 \u00D7 792 pt", 11.5f, tk.text_muted});
    } else {
      theme::label({"Matches this score's pages", 13, tk.text});
    }
    theme::label({pdf::to_hex(s.color), 11.5f, tk.text_muted});
    ImGui::EndGroup();
  }
  // Still inside the child, so this is the body's full height, scrolled or not. When the error
  // line or the note appears, the window's height follows one frame later.
  remembered->SetFloat(body_key, ImGui::GetCursorPosY());
  ImGui::EndChild();
  // These gaps, the rule and the button row are what kBlankFooter adds up; a change here must be
  // made there too, or the room left for the body is wrong.
  gap(16);
  theme::rule();
  gap(16);
  // The row's width is summed before it is drawn, so the 8 must match the spacing between the
  // buttons below. The caption is read after the count's controls, so it names this frame's count.
  dialog_kit::row_from_right(theme::toggle_chip_width("Cancel") + 8 +
                               theme::primary_large_width(confirm_caption(s)));
  const auto cancel = dialog_kit::neutral_chip("Cancel");
  drawn.cancel = cancel.rect;
  if (cancel.clicked) choice = Cancel{};
  ImGui::SameLine(0, 8);
  const auto go = theme::primary_large(confirm_caption(s));
  drawn.confirm = go.rect;
  if (go.clicked) choice = confirm(s);
  theme::end_modal();
  if (layout) *layout = std::move(drawn);
  return choice;
}

}  // namespace client::ui::blank_modal
