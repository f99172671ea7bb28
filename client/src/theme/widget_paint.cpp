/*
 * Draws backgrounds behind content whose height is known only once it has run, and small marks
 * straight into the current window. card and well_row_grained give container their margins and a
 * function that builds the background; container lays out the content, measures it, then paints
 * the background beneath it. The theme is read afresh on each call, and the hover lift is looked
 * up by the widget's id, so ids have to stay the same from frame to frame.
 */
#include "client/src/theme/paint.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/theme/wood.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/item.hpp"

namespace client::theme {

namespace {

// In the first vector x is the left margin and y the right; in the second x is the top and y the
// bottom. With the cursor at (100, 50.3), 300 available and a card's 18 / 16 margins, content
// starts at (118, 66) and ends at x 382; if it reaches down to y 146, the background spans (100,
// 50.3) to (400, 162).
Response container(std::string_view id_source, theme::Vec2 margin_lr_tb_x, theme::Vec2 margin_y, const std::function<void()>& content,
                   const std::function<theme::Shapes(theme::Rect, float)>& shapes) {
  ImGuiID id = ImGui::GetID(std::string(id_source).c_str());
  // Content goes to channel 1 first and the background to channel 0 afterwards; the merge puts
  // channel 0 in front in the list, so it is drawn beneath.
  ImDrawListSplitter sp;
  sp.Split(theme::dl(), 2);
  sp.SetCurrentChannel(theme::dl(), 1);
  ImVec2 p = ImGui::GetCursorScreenPos();
  float avail = ImGui::GetContentRegionAvail().x;
  // On a whole point, as the layout puts every item after the first.
  const ImVec2 start(p.x + margin_lr_tb_x.x, std::floor(p.y + margin_y.x + 0.5f));
  ImGui::SetCursorScreenPos(start);
  ImGui::BeginGroup();
  ImGui::Dummy(ImVec2(std::max(avail - 2 * margin_lr_tb_x.x, 0.0f), 0));
  // The empty item above sets the content's width; the content itself starts at the top margin,
  // not the item spacing below it.
  ImGui::SetCursorScreenPos(start);
  // The content's available width ends at the right margin.
  with_right_edge(p.x + avail - margin_lr_tb_x.y, content);
  ImGui::EndGroup();
  float bottom = ImGui::GetItemRectMax().y + margin_y.y;
  theme::Rect R{theme::vv(p), {p.x + avail, bottom}};
  // The empty full-width item moves the layout past the bottom margin, which the group does not
  // include.
  ImGui::SetCursorScreenPos(ImVec2(p.x, bottom));
  ImGui::Dummy(ImVec2(avail, 0));
  // Without the flag the lift would drop as soon as a control inside the content is held down.
  bool hovered = ImGui::IsMouseHoveringRect(theme::iv(R.min), theme::iv(R.max)) &&
                 ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  float t = theme::animate_bool(id, hovered, theme::kHoverAnimationTime);
  sp.SetCurrentChannel(theme::dl(), 0);
  theme::paint(theme::dl(), shapes(R, t));
  sp.Merge(theme::dl());
  Response r;
  r.id = id;
  r.rect = R;
  r.hovered = hovered;
  // This is true in the frame the button goes down, also when the press lands on a control inside
  // the content.
  r.clicked = hovered && ImGui::IsMouseClicked(0);
  return r;
}

}  // namespace

Response card(std::string_view id_source, const std::function<void()>& content) {
  theme::AppTheme th = theme::active_theme();
  return container(id_source, {18, 18}, {16, 16}, content,
                   [th](theme::Rect R, float t) { return theme::card_shapes_rounded(R, th, t, 24); });
}

Response well_row_grained(std::string_view id_source, bool grained, const std::function<void()>& content) {
  theme::AppTheme th = theme::active_theme();
  return container(id_source, {16, 16}, {12, 12}, content,
                   [th, grained](theme::Rect R, float t) { return theme::well_shapes_grained(R, th, grained, t); });
}

void paint_here(const theme::Shapes& shapes) { theme::paint(theme::dl(), shapes); }

void paint_icon(theme::IconPainter icon, theme::Rect box, theme::Color32 ink) {
  theme::Shapes s;
  icon(s, box, ink);
  theme::paint(theme::dl(), s);
}

void string_divider() {
  float w = ImGui::GetContentRegionAvail().x;
  Response r = allocate_item(0, {w, 13}, false);
  theme::paint(theme::dl(), theme::string_divider_shapes(r.rect, theme::active_theme()));
}

// The margin is zero, so the grain is clipped to the rectangle itself.
void wood_panel_here(theme::Rect rect, theme::GrainOptions o) {
  if (theme::active_theme() != theme::AppTheme::Spruce) return;
  theme::wood_panel(theme::dl(), rect, {{0, 0}, {0, 0}}, o);
}

// The text is measured at the current font size and scaled to 10 points: at font size 13, a text
// of 52 by 13 becomes 40 by 10, and the tag 50 by 12 with its padding.
void private_note_tag(std::string_view text) {
  constexpr float kSize = 10;
  const theme::Color32 fill = theme::rgb(110, 72, 8), ink = theme::rgb(255, 214, 120);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const char* begin = text.data();
  const char* end_of_text = text.data() + text.size();
  const ImVec2 text_size = ImGui::CalcTextSize(begin, end_of_text);
  const float scale = kSize / std::max(ImGui::GetFontSize(), 1.0f);
  const ImVec2 inner{text_size.x * scale, text_size.y * scale};
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 end{at.x + inner.x + 10, at.y + inner.y + 2};
  dl->AddRectFilled(at, end, IM_COL32(fill.r, fill.g, fill.b, fill.a), 4);
  dl->AddText(ImGui::GetFont(), kSize, {at.x + 5, at.y + 1}, IM_COL32(ink.r, ink.g, ink.b, ink.a), begin, end_of_text);
  // Drawing into the list takes no room in the layout, so the tag's size is reserved here.
  ImGui::Dummy({end.x - at.x, end.y - at.y});
}

}  // namespace client::theme
