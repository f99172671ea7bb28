/*
 * Draws two modal dialogs, one that asks for blank pages and one that crops and rotates the pages.
 * Each call lays out the whole window, writes the user's edits straight into the caller's state
 * and hands back a choice once a button or Escape settles it; until then the result is empty.
 * Clicks are handled while drawing goes on, so what is drawn later in a call already sees the new
 * state, and what was drawn earlier catches up in the next one. Both dialogs keep a measured
 * height in the window's storage, from which the next frame fits them to the screen.
 */
#include "client/src/chrome/dialogs_gui.hpp"

#include <algorithm>

#include <fmt/format.h>

#include <string>

#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/widgets/controls.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/chrome/dialog_parts.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::chrome {

namespace {
using widgets::Response;


using dialog_parts::gap;
using dialog_parts::title_row;

theme::Color32 page_color(pdf::PageColor c) { return theme::rgb(c.r, c.g, c.b); }
// The rule and the buttons under the blank-page dialog's body, with the window's bottom margin.
constexpr float kBlankFooter = 16 + 1 + 16 + 44 + 24;
// The blank-page dialog's content width; the modal frame's side margins come on top of it.
constexpr float kBlankContent = 460;
// Its two text fields: 15-point text with inner margins of 7 (count) and 6 (hex) above and below.
constexpr float kBlankCountField = 15 + 2 * 7;
constexpr float kBlankHexField = 15 + 2 * 6;

// A chip of the "WHERE" choice: the selected look when on, otherwise the neutral skin.
widgets::Response placement_chip(std::string_view label, bool on) {
  return on ? widgets::toggle_chip(label, true) : dialog_parts::neutral_chip(label);
}
}  // namespace

// Gathers the rectangles of its controls while drawing and passes them to `layout`, which may be
// null, only after a full draw; the early returns leave `*layout` as it was.
std::optional<BlankChoice> render_blank_dialog(BlankModalState& s, AppTheme th, BlankLayout* layout) {
  BlankLayout drawn;
  (void)th;
  widgets::shield("blank_modal_shield");
  // Escape is answered before begin_modal, so this return owes no end_modal.
  if (frame::escape_for("Insert blank page")) return BlankCancel{};
  std::optional<BlankChoice> choice;
  const widgets::WindowFrame frame = widgets::modal_frame_for(theme::active_theme());
  if (!widgets::begin_modal("blank_modal", {kBlankContent + frame.margin_left + frame.margin_right, 0})) return choice;
  const theme::Tokens tk = theme::tokens();
  // The two placement chips are drawn one after the other and a click changes s.placement between
  // them. Both compare with this copy; with the live value, a click on the first chip would leave
  // neither looking selected for a frame.
  const BlankPlacement at_start = s.placement;
  // A choice doesn't end the call: the rest is still drawn, so that the child window, the disabled
  // sections and the modal are all closed in pairs.
  if (title_row(blank_title(s.placement))) choice = BlankCancel{};
  gap(16);
  widgets::rule();
  gap(16);
  // The body scrolls when the screen is too short for it, so that the buttons below stay inside
  // the window: it is as tall as it was last drawn, at most what the screen leaves.
  ImGuiStorage* remembered = ImGui::GetStateStorage();
  // The storage and the key are both taken here, outside the child window, which has a storage and
  // an ID scope of its own. The write at the end of the body goes through this same pair.
  const ImGuiID body_key = ImGui::GetID("blank_body_height");
  const float natural = remembered->GetFloat(body_key, 440);
  // On a screen 600 points tall with the cursor at 90 this is 600 - 90 - 101 - 40 = 369, so a body
  // of 440 gets 369 and scrolls. The floor of 120 below also keeps the height from reaching zero
  // or less, which the toolkit would read as "fill what remains".
  const float room = ImGui::GetIO().DisplaySize.y - ImGui::GetCursorPosY() - kBlankFooter - 40;
  ImGui::BeginChild("blank_body", ImVec2(0, std::max(std::min(natural, room), 120.0f)), false);
  widgets::eyebrow("NUMBER OF PAGES");
  gap(8);
  const float count_row = ImGui::GetCursorPosY();
  ImGui::BeginDisabled(s.page_count <= 1);
  const auto minus = dialog_parts::neutral_chip("-", 44);
  drawn.minus = minus.rect;
  if (minus.clicked) s.page_count = clamp_count(s.page_count - 1);
  ImGui::EndDisabled();
  ImGui::SameLine();
  // Made after the minus chip was handled, so the field already shows the lowered number in the
  // frame of the click.
  std::string count = std::to_string(s.page_count);
  // The field stands in the middle of the chips' 34-point row.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (34 - kBlankCountField) / 2);
  // The field is 15 + 14 = 29 points tall, so the shift is (34 - 29) / 2 = 2.5. The cursor goes
  // back to count_row afterwards, or the plus chip would hang lower than the minus chip.
  const auto count_field = widgets::sized_field("##blank_count", count, "", 15, theme::Family::Proportional,
                                                widgets::style_fields, 120, kBlankCountField, 8);
  drawn.count_field = count_field.rect;
  if (count_field.changed) s.page_count = parse_page_count(count);
  ImGui::SameLine();
  ImGui::SetCursorPosY(count_row);
  ImGui::BeginDisabled(s.page_count >= pdf::kMaxBlankPages);
  const auto plus = dialog_parts::neutral_chip("+", 44);
  drawn.plus = plus.rect;
  if (plus.clicked) s.page_count = clamp_count(s.page_count + 1);
  ImGui::EndDisabled();
  ImGui::SameLine(0, 8);
  ImGui::SetCursorPosY(count_row);
  widgets::label({fmt::format("up to {}", pdf::kMaxBlankPages), 11.5f, tk.text_muted});
  gap(16);
  widgets::eyebrow("PAGE BACKGROUND COLOR");
  gap(8);
  for (std::size_t i = 0; i < std::size(kBlankSwatchRow); ++i) {
    const BlankSwatch& sw = kBlankSwatchRow[i];
    // Every swatch button has the same name, so the index is what keeps their IDs apart.
    ImGui::PushID(static_cast<int>(i));
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The button covers the 34-point colour block and the label under it, so both can be clicked.
    // The position was read beforehand because the button moves the cursor on.
    const bool clicked = ImGui::InvisibleButton("swatch", ImVec2(68, 50));
    drawn.swatches.push_back({{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
                              {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}});
    const bool hovered = ImGui::IsItemHovered();
    const bool selected = s.swatch_selected(sw.color);
    theme::Shapes shapes;
    const theme::Rect block{{p.x, p.y}, {p.x + 68, p.y + 34}};
    // Being selected outranks being hovered, so the chosen swatch keeps its thick outline under
    // the pointer.
    const theme::Stroke outline = selected  ? theme::Stroke{2, theme::rgb(0xE8, 0xB6, 0x65)}
                                  : hovered ? theme::Stroke{1, theme::rgb(0x5A, 0x4A, 0x38)}
                                            : theme::Stroke{1, tk.border};
    shapes.push_back(theme::RectShape{block, 12, page_color(sw.color), outline});
    shapes.push_back(theme::TextShape{{p.x + 34, p.y + 50 - 7},
                                      {0.5f, 1},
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
    // With a spacing of 8 in a width of 460, six swatches end at 6 * 68 + 5 * 8 = 448; a seventh
    // would end at 524 and so starts a new row. The item rectangle is still this swatch's button,
    // since painting adds no item.
    if (i + 1 < std::size(kBlankSwatchRow) && ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + 68 <= right)
      ImGui::SameLine();
  }
  gap(8);
  widgets::label({"Custom", 12.5f, s.custom ? tk.accent : tk.text_muted});
  ImGui::SameLine();
  // The field edits a copy; typed text reaches the state only through choose_custom.
  std::string hex = s.hex_text;
  const auto hex_field = widgets::sized_field("##blank_hex", hex, "#F4ECD8", 15, theme::Family::Proportional,
                                              widgets::style_fields, 120, kBlankHexField, 8);
  drawn.hex_field = hex_field.rect;
  if (hex_field.changed) s.choose_custom(hex);
  if (s.error) {
    gap(4);
    widgets::label({*s.error, 11.5f, theme::rgb(0xD6, 0x6A, 0x54)});
  }
  // A new score has no existing pages to put the blank ones before or after, so it gets no such
  // choice.
  if (s.placement != BlankPlacement::NewScore) {
    gap(16);
    widgets::eyebrow("WHERE");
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
      widgets::label({"Existing markups move down with their pages.", 11.5f, tk.text_muted});
    }
  }
  gap(16);
  widgets::eyebrow("PREVIEW");
  gap(8);
  {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The sheet has the proportions of a Letter page, 96 * 612 / 792 = 74.18, and keeps them for
    // every placement.
    ImGui::Dummy(ImVec2(74.18f, 96));
    theme::paint(ImGui::GetWindowDrawList(),
                 theme::RectShape{{{p.x, p.y}, {p.x + 74.18f, p.y + 96}}, 3, page_color(s.color), {1, tk.border}});
    ImGui::SameLine(0, 12);
    ImGui::BeginGroup();
    if (s.placement == BlankPlacement::NewScore) {
      widgets::label({"Letter Portrait", 13, tk.text});
      widgets::label({"612 \u00D7 792 pt", 11.5f, tk.text_muted});
    } else {
      widgets::label({"Matches this score's pages", 13, tk.text});
    }
    widgets::label({pdf::to_hex(s.color), 11.5f, tk.text_muted});
    ImGui::EndGroup();
  }
  // Must be read before EndChild, while the cursor is still the body's. It counts from the top of
  // the content whatever the scroll position, so this is the full height even when only part is
  // visible.
  remembered->SetFloat(body_key, ImGui::GetCursorPosY());
  ImGui::EndChild();
  gap(16);
  widgets::rule();
  gap(16);
  // The sum has to match the row drawn below: both widths and the 8 points passed to SameLine. The
  // caption is measured after the edits above, so it is the same one the button shows.
  dialog_parts::row_from_right(widgets::toggle_chip_width("Cancel") + 8 +
                               widgets::primary_large_width(confirm_caption(s)));
  const auto cancel = dialog_parts::neutral_chip("Cancel");
  drawn.cancel = cancel.rect;
  if (cancel.clicked) choice = BlankCancel{};
  ImGui::SameLine(0, 8);
  const auto go = widgets::primary_large(confirm_caption(s));
  drawn.confirm = go.rect;
  if (go.clicked) choice = confirm(s);
  widgets::end_modal();
  if (layout) *layout = std::move(drawn);
  return choice;
}

// Lays out the preview first, lets the four edges be dragged, and only then paints shading and
// handles, so the picture follows the pointer within the same frame. The buttons below it change
// the crop after that and show in the preview on the next call.
std::optional<CropChoice> render_crop_dialog(CropModalState& s, const CropPageInfo& page, AppTheme th) {
  (void)th;
  widgets::shield("crop_modal_shield");
  if (frame::escape_for("Crop and rotate")) return CropCancel{};
  std::optional<CropChoice> choice;
  // The content is 480 points wide, inside the modal frame's margins.
  const widgets::WindowFrame frame = widgets::modal_frame_for(theme::active_theme());
  if (!widgets::begin_modal("crop_modal", {480 + frame.margin_left + frame.margin_right, 0})) return choice;
  const theme::Tokens tk = theme::tokens();
  if (title_row("Crop & Rotate Margins")) choice = CropCancel{};
  widgets::label({"Drag the sides in to the music. The same crop is used on every page.", 12, tk.text_muted});
  gap(12);
  widgets::rule();
  gap(12);
  // The preview with its shading, outline and draggable edges.
  // What the dialog holds besides the preview, as tall as it was last drawn: the preview takes at
  // most what the window leaves beside it.
  ImGuiStorage* remembered = ImGui::GetStateStorage();
  const ImGuiID rest_key = ImGui::GetID("crop_rest_height");
  // The first time 340 stands in for the measured height: a window of 800 then leaves the preview
  // at most 800 - 24 - 340 = 436 points, and never is the limit under 120.
  const float rest = remembered->GetFloat(rest_key, 340);
  const Vec2 size =
      preview_size(page.page_size, s.crop.rotation_degrees, std::max(ImGui::GetIO().DisplaySize.y - 24 - rest, 120.0f));
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (ImGui::GetContentRegionAvail().x - size.x) / 2));
  const ImVec2 p = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size.x, size.y));
  const theme::Rect preview{{p.x, p.y}, {p.x + size.x, p.y + size.y}};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The page as the board drew it, turned as the crop turns it; white until it has a picture.
  ImGui::PushClipRect(ImVec2(preview.min.x - 9, preview.min.y - 9), ImVec2(preview.max.x + 9, preview.max.y + 9), true);
  if (page.texture != 0) {
    // Takes over the rotation alone, not the trimmed sides: the preview shows the page beyond the
    // crop too, and the shading marks what is cut off.
    geometry::DocumentCrop full;
    full.rotation_degrees = s.crop.rotation_degrees;
    const auto uv = full.uv_corners();
    const auto im = [](geometry::NormPoint q) { return ImVec2(q.x, q.y); };
    // The corners run clockwise from the top left, and the four texture corners are paired with
    // them in that order.
    dl->AddImageQuad((ImTextureID)(std::intptr_t)page.texture, ImVec2(preview.min.x, preview.min.y),
                     ImVec2(preview.max.x, preview.min.y), ImVec2(preview.max.x, preview.max.y),
                     ImVec2(preview.min.x, preview.max.y), im(uv[0]), im(uv[1]), im(uv[2]), im(uv[3]));
  } else {
    theme::paint(dl, theme::RectShape{preview, 0, theme::kWhite, {}});
  }
  static constexpr Edge kEdges[] = {Edge::Left, Edge::Top, Edge::Right, Edge::Bottom};
  for (Edge e : kEdges) {
    // Read anew for each edge, so a drag of one edge already moves the strips of those after it.
    const NormRect c = s.crop.rect();
    const float l = preview.min.x + preview.width() * c.left, r = preview.min.x + preview.width() * c.right;
    const float t = preview.min.y + preview.height() * c.top, b = preview.min.y + preview.height() * c.bottom;
    theme::Rect strip;
    switch (e) {
      // Each strip reaches 9 points to both sides of its edge. With a preview 300 wide starting at
      // x 100 and a left side of 0.1, l is 130 and the strip runs from 121 to 139.
      case Edge::Left: strip = {{l - 9, t}, {l + 9, b}}; break;
      case Edge::Right: strip = {{r - 9, t}, {r + 9, b}}; break;
      case Edge::Top: strip = {{l, t - 9}, {r, t + 9}}; break;
      case Edge::Bottom: strip = {{l, b - 9}, {r, b + 9}}; break;
    }
    ImGui::PushID(static_cast<int>(e));
    ImGui::SetCursorScreenPos(ImVec2(strip.min.x, strip.min.y));
    // The toolkit doesn't accept a button of zero size, which a very narrow crop could ask for;
    // hence at least one point each way.
    ImGui::InvisibleButton("crop_edge", ImVec2(std::max(1.0f, strip.width()), std::max(1.0f, strip.height())));
    const bool horizontal = e == Edge::Left || e == Edge::Right;
    if (ImGui::IsItemHovered() || ImGui::IsItemActive())
      ImGui::SetMouseCursor(horizontal ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
    // (while the pointer is away the toolkit reports no position, which moves nothing)
    if (ImGui::IsItemActive() && ImGui::IsMousePosValid()) {
      const ImVec2 m = ImGui::GetIO().MousePos;
      // Turns the pointer into a share of the preview: 190 in a preview 300 wide from x 100 gives
      // 0.3. An active edge follows the pointer outside the preview as well, so drag_edge can
      // receive shares below 0 or above 1.
      drag_edge(s, e, horizontal ? (m.x - preview.min.x) / preview.width() : (m.y - preview.min.y) / preview.height());
    }
    ImGui::PopID();
  }
  // The edge buttons left the cursor wherever the last strip was, so it is put back under the
  // preview before the layout goes on.
  ImGui::SetCursorScreenPos(ImVec2(p.x, preview.max.y));
  ImGui::Dummy(ImVec2(1, 0));
  theme::Shapes shapes;
  for (const auto& band : shade_bands(preview, s.crop.rect()))
    shapes.push_back(theme::RectShape{band, 0, theme::rgba(0, 0, 0, 120), {}});
  const NormRect c = s.crop.rect();
  const theme::Rect cr{{preview.min.x + preview.width() * c.left, preview.min.y + preview.height() * c.top},
                       {preview.min.x + preview.width() * c.right, preview.min.y + preview.height() * c.bottom}};
  shapes.push_back(theme::RectShape{cr, 0, theme::kTransparent, {2, tk.accent}});
  const Vec2 mid = cr.center();
  // The handles are only painted, 6 by 28 points at the middle of each side; the strips above take
  // the drag along the whole edge.
  for (theme::Rect handle : {theme::Rect{{cr.min.x - 3, mid.y - 14}, {cr.min.x + 3, mid.y + 14}},
                             theme::Rect{{cr.max.x - 3, mid.y - 14}, {cr.max.x + 3, mid.y + 14}},
                             theme::Rect{{mid.x - 14, cr.min.y - 3}, {mid.x + 14, cr.min.y + 3}},
                             theme::Rect{{mid.x - 14, cr.max.y - 3}, {mid.x + 14, cr.max.y + 3}}})
    shapes.push_back(theme::RectShape{handle, 2, tk.accent, {}});
  theme::paint(dl, shapes);
  ImGui::PopClipRect();
  gap(8);
  // The stepper: a 208-point group (two 44-point chips around a 120-point label) in the middle.
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // With a spacing of 8 the group is 2 * 8 + 208 = 224 wide, and in 480 points it starts (480 -
  // 224) / 2 = 128 points in.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                       std::max((ImGui::GetContentRegionAvail().x - (2 * spacing + 208)) / 2, 0.0f));
  ImGui::BeginDisabled(!previous_page_enabled(s));
  auto previous = dialog_parts::neutral_chip("\u25C0", 44);
  ImGui::EndDisabled();
  previous.fancy_tooltip("Previous page");
  if (previous.clicked) step_page(s, -1, page.page_count);
  ImGui::SameLine();
  {
    const std::string text = page_label(s, page.page_count);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Reserves a fixed box and draws the text into it, so the next chip stays put when the label
    // grows or shrinks.
    ImGui::Dummy(ImVec2(120, 34));
    const Vec2 ts = theme::measure_text(text, 12.5f);
    theme::draw_text(ImGui::GetWindowDrawList(), {at.x + (120 - ts.x) / 2, at.y + (34 - ts.y) / 2}, text, 12.5f,
                     tk.text);
    ImGui::SameLine();
  }
  ImGui::BeginDisabled(!next_page_enabled(s, page.page_count));
  auto next = dialog_parts::neutral_chip("\u25B6", 44);
  ImGui::EndDisabled();
  next.fancy_tooltip("Next page");
  if (next.clicked) step_page(s, 1, page.page_count);
  gap(4);
  {
    const std::string readout = trim_readout(s.crop);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                         std::max((ImGui::GetContentRegionAvail().x - theme::measure_text(readout, 11.5f).x) / 2, 0.0f));
    widgets::label({readout, 11.5f, tk.text_muted});
  }
  gap(12);
  if (dialog_parts::neutral_chip("Rotate Left").clicked) rotate_left(s);
  ImGui::SameLine();
  if (dialog_parts::neutral_chip("Rotate Right").clicked) rotate_right(s);
  ImGui::SameLine(0, 8);
  if (dialog_parts::neutral_chip("Auto-Crop").clicked) auto_crop(s);
  ImGui::SameLine();
  if (dialog_parts::neutral_chip("Reset to Full Page").clicked) reset_full_page(s);
  gap(16);
  widgets::rule();
  gap(16);
  dialog_parts::row_from_right(widgets::toggle_chip_width("Cancel") + 8 +
                               widgets::primary_large_width("Apply to All Pages"));
  if (dialog_parts::neutral_chip("Cancel").clicked) choice = CropCancel{};
  ImGui::SameLine(0, 8);
  if (widgets::primary_large("Apply to All Pages").clicked) choice = apply(s);
  // Everything but the preview: a window 760 tall around a preview of 420 stores 340, which limits
  // the preview in the next frame.
  remembered->SetFloat(rest_key, ImGui::GetWindowSize().y - size.y);
  widgets::end_modal();
  return choice;
}

}  // namespace client::chrome
