/*
 * Asks whether to erase what belongs to other people in the room, and returns the answer given in
 * this frame. The window is drawn from top to bottom, each row recording where it stands in one
 * layout record that the caller may ask for. The tick box writes straight to the caller's flag,
 * apart from the answer.
 */
#include "client/src/modal_router/owner_erase.hpp"

#include <algorithm>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/modal_router/modal_header.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/item.hpp"

namespace client::modal_router {

// In each pair the first style is for Cancel and the second for Erase. Themes without a case of
// their own take the default.
OwnerEraseChips owner_erase_chips(theme::AppTheme th) {
  using theme::hex;
  switch (th) {
    case theme::AppTheme::DarkRosewood:
      return {{hex(0x141110), hex(0xF2DDB8), hex(0x5A4A38), 13}, {hex(0x141110), hex(0xD66A54), hex(0x2E2721), 14}};
    case theme::AppTheme::IvoryWhite:
      return {{hex(0xFFFFFF), hex(0x121214), hex(0xD2D2D7), 13}, {hex(0xFFFFFF), hex(0xC03222), hex(0xD2D2D7), 14}};
    case theme::AppTheme::Spruce:
      return {{hex(0xEADBC0), hex(0x1C150D), hex(0xC8B69A), 13}, {hex(0xFAF5ED), hex(0xB82E1E), hex(0xD8C8B0), 14}};
    case theme::AppTheme::Nocturn:
      return {{hex(0xF8FBFF), hex(0x0E1A2A), hex(0xCCDAEA), 13}, {hex(0xF8FBFF), hex(0xCC3434), hex(0xCCDAEA), 14}};
    default:
      return {{hex(0xFAF5ED), hex(0x1C150D), hex(0xD8C8B0), 13}, {hex(0xFAF5ED), hex(0xB82E1E), hex(0xD8C8B0), 14}};
  }
}

namespace {

// The tick box and its label, one control: a click on either toggles `ticked`. The box is 16
// points square, corner radius 4, with a 1-point outline; ticked, it is filled and outlined in the
// accent and carries a check of two 1.8-point strokes.
void remember_row(bool& ticked, const theme::Tokens& tk, float width, OwnerEraseLayout& drawn) {
  constexpr float kBox = 16, kGap = 8;
  const theme::StyledText label{kOwnerEraseRemember, 13, palette_entry(tk, kBodyText)};
  const theme::Vec2 text = theme::measure_text(label.text, label.size, label.family);
  // The clickable area covers box, gap and label, cut to the column: a label 150 points wide gives
  // 16 + 8 + 150 = 174.
  const theme::Vec2 size{std::min(width, kBox + kGap + text.x), std::max(kBox, text.y)};
  const theme::Response r = theme::allocate_item(ImGui::GetID("owner_erase_remember"), size);
  // Toggled before painting, so the new state shows in the frame of the click.
  if (r.clicked) ticked = !ticked;
  const theme::Vec2 c{r.rect.min.x + kBox / 2, r.rect.center().y};
  const theme::Rect box{{c.x - kBox / 2, c.y - kBox / 2}, {c.x + kBox / 2, c.y + kBox / 2}};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const theme::Color32 outline = ticked || r.hovered ? tk.accent : tk.border;
  theme::paint(dl, theme::RectShape{box, 4, ticked ? tk.accent : tk.surface, {1, outline}});
  if (ticked) {
    // With the box's corner at 0,0 the check runs from 3.5,8 down to 6.5,11 and up to 12.5,4.5; y
    // grows downwards. Both strokes share the middle point, so they join.
    const theme::Vec2 a{c.x - 4.5f, c.y}, b{c.x - 1.5f, c.y + 3}, e{c.x + 4.5f, c.y - 3.5f};
    theme::paint(dl, theme::LineShape{a, b, {1.8f, tk.on_accent}});
    theme::paint(dl, theme::LineShape{b, e, {1.8f, tk.on_accent}});
  }
  theme::draw_text(dl, {box.max.x + kGap, c.y - text.y / 2}, label.text, label.size, label.color, label.family);
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  drawn.remember = r.rect;
  drawn.box = box;
}

}  // namespace

// Answers None until a chip is clicked. `remember` can change in a frame without an answer, so the
// caller must keep it between frames.
OwnerEraseAnswer render_owner_erase(std::string_view title, bool& remember, OwnerEraseLayout* layout) {
  constexpr float kWidth = 380;
  OwnerEraseAnswer answer = OwnerEraseAnswer::None;
  OwnerEraseLayout drawn;
  const std::optional<float> inner = begin_fitted_modal(kOwnerEraseWindow, kWidth, kOwnerEraseShield);
  // The window is already ended in this case, so end_modal must not be called again; `layout`
  // stays untouched.
  if (!inner) return answer;
  const theme::Tokens tk = theme::tokens();
  // The column's gaps are exactly the points named below: no item spacing between its rows
  // (the two chips keep theirs across).
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
  drawn.title = theme::label({std::string(title), 18, palette_entry(tk, kHeadlineText)}, *inner).rect;
  theme::extra_gap(4);
  drawn.explanation =
      theme::label({"They belong to other people in this room. Undo brings them back.", 13, palette_entry(tk, kBodyText)},
                   *inner)
          .rect;
  theme::extra_gap(12);
  remember_row(remember, tk, *inner, drawn);
  theme::extra_gap(14);
  theme::rule();
  // Reads the last item drawn, so it must directly follow the rule, before the next gap.
  drawn.rule = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
  theme::extra_gap(10);
  // Two chips at least 96 by 34 points; "Erase" in red lettering.
  const OwnerEraseChips chips = owner_erase_chips(theme::active_theme());
  auto chip = [](std::string_view label, const theme::ChipStyle& style) {
    theme::ButtonSpec b = theme::chip(label, style);
    b.min_size = {96, 34};
    return theme::add(b);
  };
  answer_button(chip("Cancel", chips.cancel), drawn.cancel, answer, OwnerEraseAnswer::Cancel);
  ImGui::SameLine();
  // Writes the answer only when clicked, so it leaves a Cancel from the line above standing.
  answer_button(chip("Erase", chips.erase), drawn.erase, answer, OwnerEraseAnswer::Erase);
  // Pairs with the push above, which comes after the early return so that the style stack stays
  // balanced.
  ImGui::PopStyleVar();
  // Has to be read before end_modal, while this window is still the current one.
  drawn.window = theme::current_window_rect();
  theme::end_modal();
  if (layout) *layout = drawn;
  return answer;
}

}  // namespace client::modal_router
