/*
 * Draws the start page's two centred modal questions and works out the small layout rules beside
 * them. Each modal is called on every frame it is open: it opens its window through framed_modal,
 * lays out text and buttons, ends the window and returns that frame's answer, so the caller
 * decides when it closes. A layout struct may be passed to learn what was drawn and where. The
 * people strip helpers are pure arithmetic, while Band carries measured heights from one frame to
 * the next.
 */
#include "client/src/start_page/dialogs.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/base_controls.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/theme/item.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::start_page {
namespace {

using theme::last_rect;


// A window centred on the screen over the shield `shield_id`, in the given frame: its margins, its
// shadow, fill and outline painted under the content. The height follows the content.
void framed_modal(const char* id, const char* shield_id, float width, const theme::WindowFrame& f) {
  theme::shield(shield_id);
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos({io.DisplaySize.x / 2, io.DisplaySize.y / 2}, ImGuiCond_Always, {0.5f, 0.5f});
  ImGui::SetNextWindowSize({width, 0});
  // ImGui's own background and border are switched off because the frame is painted by hand below;
  // the padding takes the frame's margins.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {f.margin_left, f.margin_top});
  ImGui::Begin(id, nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove);
  // Begin has already read these values, so they are popped at once and the content gets the
  // normal style back. The window is still open here: each caller must close it with ImGui::End.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::SetWindowFocus();
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  const theme::Rect r{{at.x, at.y}, {at.x + size.x, at.y + size.y}};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The shadow reaches outside the window, where the window's own clip rectangle would cut it off.
  // Both shapes go in before the content, which puts them underneath it.
  dl->PushClipRectFullScreen();
  theme::paint(dl, theme::ShadowShape{r, f.rounding, f.shadow_offset, f.shadow_blur, f.shadow_spread, f.shadow_color});
  theme::paint(dl, theme::RectShape{r, f.rounding, f.fill, f.outline});
  dl->PopClipRect();
}

// Leaves exactly `points` between the item just drawn and the next one (`gap` being the window's
// spacing between items, which the next item adds itself).
void gap_of(float points, float gap) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points - gap); }

// One choice of the create-room prompt: a card as wide as the window with an icon, a title and a
// subtitle, lit and edged in the accent under the pointer; a disabled card only dims.
bool option_card(int index, void (*icon)(theme::Shapes&, theme::Rect, theme::Color32), std::string_view title,
                 std::string_view subtitle, bool enabled, bool emphasised, theme::Rect& where) {
  const theme::Tokens t = theme::tokens();
  ImGui::PushID(index);
  ImGui::BeginDisabled(!enabled);
  const theme::Response r = theme::allocate_item(ImGui::GetID("##option_card"), {ImGui::GetContentRegionAvail().x, 64},
                                                 enabled);
  ImGui::EndDisabled();
  where = r.rect;
  // h drives the edge's colour and its width: at 0 a plain card has a 1 point neutral border, at 1
  // a 1.5 point edge in the accent. An emphasised card has the accent from the start and only
  // thickens, and a disabled one keeps the neutral colour.
  const float h = theme::animate_bool(ImGui::GetID("##option_hover"), enabled && r.hovered, 0.12f);
  ImGui::PopID();
  const theme::Color32 outline =
      !enabled ? t.border : (emphasised ? t.accent : theme::lerp_opaque(t.border, t.accent, std::clamp(h, 0.0f, 1.0f)));
  const theme::Color32 fill = enabled && r.held ? t.field : (enabled && r.hovered ? t.surface_alt : t.surface);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  theme::paint(dl, theme::RectShape{where, 12, fill, {1 + h / 2, outline}});
  const float cy = where.center().y;
  theme::Shapes shapes;
  icon(shapes, {{where.min.x + 18, cy - 12}, {where.min.x + 42, cy + 12}}, enabled ? t.accent : t.text_muted);
  theme::paint(dl, shapes);
  theme::draw_text_anchored(dl, {where.min.x + 56, cy - 9}, {0, 0.5f}, title, 15, enabled ? t.text_strong : t.text_muted);
  theme::draw_text_anchored(dl, {where.min.x + 56, cy + 11}, {0, 0.5f}, subtitle, 12.5f, t.text_muted);
  if (enabled) {
    const float right = where.max.x;
    theme::paint(dl, theme::PathShape{{{right - 25, cy - 5}, {right - 20, cy}, {right - 25, cy + 5}}, false, {}, {1.6f, t.accent}});
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  }
  return enabled && r.clicked;
}

}  // namespace

std::string delete_room_body(bool for_everyone, bool signed_in) {
  if (for_everyone)
    return "This permanently deletes the room, its score and everyone's annotations, for every member. "
           "It cannot be undone.";
  // Signed in, a room the user does not host is only forgotten here too: the sentence says so
  // rather than promising a deletion the service would refuse.
  return signed_in ? "This removes the room from this device. The room itself and its members are not affected."
                   : "This removes the room from this device. You are signed out, so the room itself is not affected.";
}

DeleteRoomAnswer render_delete_room_confirm(std::string_view room_label, bool for_everyone, DeleteLayout* layout,
                                            bool signed_in) {
  DeleteLayout scratch;
  DeleteLayout& out = layout ? *layout : scratch;
  // Cleared on each call so that nothing from an earlier frame stays in the caller's struct.
  // Without a layout the writes go to scratch, which spares null checks below.
  out = DeleteLayout{};
  DeleteRoomAnswer answer = DeleteRoomAnswer::None;
  framed_modal("delete_room_confirm", "delete_room_shield", 380, theme::modal_frame_for(theme::active_theme()));
  out.title = for_everyone ? fmt::format("Delete \"{}\"?", room_label) : fmt::format("Forget \"{}\"?", room_label);
  out.body = delete_room_body(for_everyone, signed_in);
  const theme::Tokens t = theme::tokens();
  const float width = ImGui::GetContentRegionAvail().x;
  const float x0 = ImGui::GetCursorPosX();
  const float gap = ImGui::GetStyle().ItemSpacing.y;
  // One column centred in the window: the title (shaped for right-to-left names), the body, the row.
  auto centre_on = [&](float w) { ImGui::SetCursorPosX(x0 + std::max(0.0f, (width - w) / 2)); };
  const float title_width = theme::measure_text(out.title, 18).x;
  // An item's position is set before it is drawn, so the text is measured first. In a 300 point
  // column a 100 point title starts 100 points in; one wider than the column starts at its left
  // edge and gets the column's width instead of 0.
  centre_on(std::min(width, title_width));
  out.title_rect = theme::label({out.title, 18, t.text_strong}, title_width > width ? width : 0).rect;
  gap_of(8, gap);
  theme::label({out.body, 13, t.text_muted}, width);
  gap_of(12, gap);
  const std::string remove = for_everyone ? "Delete room" : "Forget room";
  const theme::ButtonSpec never_mind{{"Never mind", 14, t.text_muted}, theme::kTransparent, theme::kTransparent, 0, 0,
                                     {0, 44}, {8, 2}};
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // The whole row must be measured before its first button is placed: both labels, 24 points on
  // each side of the first, 8 on each side of the second as in never_mind, and the spacing
  // between. A changed label size or padding must be changed here too.
  centre_on(theme::measure_text(remove, 16).x + 2 * 24 + spacing + theme::measure_text("Never mind", 14).x + 2 * 8);
  if (theme::primary_large(remove).clicked) answer = DeleteRoomAnswer::Delete;
  out.remove = last_rect();
  ImGui::SameLine();
  if (theme::add(never_mind).clicked) answer = DeleteRoomAnswer::NeverMind;
  out.never_mind = last_rect();
  ImGui::End();
  return answer;
}

std::uint8_t render_create_room_prompt(bool library_has_scores, PromptLayout* layout) {
  PromptLayout scratch;
  PromptLayout& out = layout ? *layout : scratch;
  out = PromptLayout{};
  // Stays at kPromptOpen in a frame without a choice. Callers must compare with that constant and
  // not test for zero, since kPromptLibrary is 0.
  std::uint8_t result = kPromptOpen;
  framed_modal("create_room_prompt", "create_room_shield", 460, theme::modal_frame_for(theme::active_theme()));
  const theme::Tokens t = theme::tokens();
  const float width = ImGui::GetContentRegionAvail().x;
  const float gap = ImGui::GetStyle().ItemSpacing.y;
  theme::eyebrow("Host");
  gap_of(4, gap);
  out.title = theme::title("Create a room", 22).rect;
  gap_of(8, gap);
  theme::label({"A room is made from a PDF score. Open one and Tessaline creates the room, so everyone you invite sees "
                "the same pages and marks them up together, live.",
                13, t.text_muted},
               width);
  gap_of(16, gap);
  out.library_enabled = library_has_scores;
  out.library_subtitle =
      library_has_scores ? "Choose a score you have already added." : "Your library is empty — open a PDF to start.";
  if (option_card(0, theme::icon_list, "Pick from Local Library", out.library_subtitle, library_has_scores, false,
                  out.library))
    result = kPromptLibrary;
  gap_of(12, gap);
  if (option_card(1, theme::icon_folder, "Open a PDF File", "Browse this computer for a score.", true,
                  !library_has_scores, out.browse))
    result = kPromptBrowse;
  gap_of(16, gap);
  const theme::ButtonSpec not_now{{"Not now", 14, t.text_muted}, theme::kTransparent, theme::kTransparent, 0, 0,
                                  {0, 0}, {8, 2}};
  // Right aligned: 16 is the button's 8 points of padding on both sides of its label, and the
  // clamp prevents a move to the left in a narrow window.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, width - (theme::measure_text("Not now", 14).x + 16)));
  if (theme::add(not_now).clicked) result = kPromptNotNow;
  out.not_now = last_rect();
  ImGui::End();
  // Checked last, so Escape wins over a card clicked in the same frame.
  if (frame::escape_for("Create a room")) result = kPromptNotNow;
  return result;
}

std::size_t people_hidden(std::size_t count, bool expanded) {
  // 14 people in a strip of 11 leave 3 hidden. The comparison comes first because the subtraction
  // is unsigned and would wrap for a shorter list.
  return (expanded || count <= kStripCollapsed) ? 0 : count - kStripCollapsed;
}

std::optional<std::string> strip_toggle_label(std::size_t count, bool expanded) {
  // 14 people give "+3" when collapsed and a minus sign when expanded; 11 or fewer give no toggle
  // in either state.
  if (!expanded && people_hidden(count, expanded) > 0) return fmt::format("+{}", count - kStripCollapsed);
  if (expanded && count > kStripCollapsed) return std::string("\u2212");
  return std::nullopt;
}

std::pair<float, float> Band::pads() const {
  // The shorter column is padded down to the taller one's end: heights 120 and 100 give paddings 0
  // and 20.
  float tallest = std::max(left, right);
  return {std::max(tallest - left, 0.0f), std::max(tallest - right, 0.0f)};
}

bool Band::measured(float left_with_pad, float right_with_pad) {
  // The paddings come from the stored heights, so the heights passed in must have been drawn with
  // these same paddings. With 120 and 100 stored, drawn heights of 120 and 120 reduce to 120 and
  // 100 and nothing changes; if the right content grows to 130 it is drawn 150 high, 130 is stored
  // and another frame is asked for.
  auto [pl, pr] = pads();
  float nl = left_with_pad - pl, nr = right_with_pad - pr;
  if (std::fabs(nl - left) > 0.5f || std::fabs(nr - right) > 0.5f) {
    left = nl;
    right = nr;
    return true;
  }
  return false;
}

}  // namespace client::start_page
