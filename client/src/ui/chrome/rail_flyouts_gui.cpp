// The tool rail's grip, its favourites' add key, hint and picker, and a hub's flyout. The rail
// itself is drawn beside them (rail_gui.cpp).
#include <algorithm>
#include <string>

#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/chrome/key.hpp"
#include "client/src/ui/chrome/paint.hpp"
#include "client/src/ui/chrome/rail_gui.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "platform/src/shell/cursors.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::ui::chrome {

namespace {
using theme::vv;

// `lit_row` is translucent and lets the island show through; the other colours are opaque.
struct FlyoutColors {
  theme::Color32 lit_row, accent, text, cap, cap_outline, letter;
};
FlyoutColors flyout_colors(AppTheme t) {
  using theme::rgb;
  using theme::rgba;
  // One row per theme, in the order of `theme_index`. The index is not checked, so a new theme
  // needs its row here too.
  static constexpr FlyoutColors k[] = {
      {rgba(86, 70, 17, 36), rgb(0xD2, 0xA0, 0x5C), rgb(0xF2, 0xDD, 0xB8), rgb(0x14, 0x11, 0x10), rgb(0x2E, 0x27, 0x21),
       rgb(0xED, 0xE4, 0xD6)},
      {rgba(30, 30, 32, 36), rgb(0x56, 0x56, 0x5A), rgb(0x12, 0x12, 0x14), rgb(0xE2, 0xE2, 0xE6), rgb(0xDE, 0xDE, 0xE3),
       rgb(0x1C, 0x1C, 0x1F)},
      {rgba(58, 30, 4, 36), rgb(0x94, 0x55, 0x17), rgb(0x1C, 0x15, 0x0D), rgb(0xE5, 0xDA, 0xC8), rgb(0xC8, 0xB6, 0x9A),
       rgb(0x27, 0x1F, 0x17)},
      {rgba(58, 30, 4, 36), rgb(0x94, 0x55, 0x17), rgb(0x1C, 0x15, 0x0D), rgb(0xE5, 0xDA, 0xC8), rgb(0xC8, 0xB6, 0x9A),
       rgb(0x27, 0x1F, 0x17)},
      {rgba(5, 39, 79, 36), rgb(0x1C, 0x69, 0xC4), rgb(0x0E, 0x1A, 0x2A), rgb(0xDE, 0xE8, 0xF2), rgb(0xBC, 0xCE, 0xE2),
       rgb(0x14, 0x22, 0x34)},
  };
  return k[theme::theme_index(t)];
}
}  // namespace

// Draws the round add key at the cursor and reports a click, and whether the key is pulsing
// because the bar is empty and the picker closed. The same id names the button and its noted
// rectangle.
FavoritesAddKey favorites_rail::add_key(ImGuiContext* gui, float size, bool picker_open, bool empty, AppTheme th) {
  FavoritesAddKey out;
  const std::string id = "favorites:add";
  // Read before the button is submitted, because that moves the cursor on.
  const ImVec2 p = ImGui::GetCursorScreenPos();
  out.clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(size, size));
  const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
  const Rect r{vv(p), {p.x + size, p.y + size}};
  note_rect(gui, id, r);
  // The constant mixed into the item id gives this animation a key of its own. An open picker
  // holds the key lit after the pointer has left.
  const float hover = theme::animate_bool(ImGui::GetItemID() ^ 0x686f7672u, hovered || picker_open, 0.15f);
  out.pulsing = !picker_open && empty;
  // The glow follows the stronger of hover and pulse, while the body's gradient below gets the
  // hover alone, so a pulse does not change the fill.
  const float w = std::max(hover, add_key_pulse(ImGui::GetTime(), picker_open, empty));
  // Only the drawn body reacts to being held; the area that takes the click stays `r`.
  const Rect body = add_key_body(r, held);
  theme::paint(ImGui::GetWindowDrawList(), add_key_shapes(body, hover, w, hovered, kFavoritesAddGlow, th));
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // The button is a plain toolkit item, so the response that the hover card works from is filled
  // in by hand with its id, rectangle and hover state.
  theme::Response resp;
  resp.id = ImGui::GetItemID();
  resp.rect = r;
  resp.hovered = hovered;
  resp.fancy_hover_card("Add a tool", "", "Pin any tool to your Favorites bar.");
  return out;
}

void show_favorites_hint(ImGuiContext* gui, Vec2 corner, AppTheme th) {
  const FlyoutColors c = flyout_colors(th);
  // The empty items are padding: 2 points above and below, 8 at each side. The group makes the two
  // lines of text a single item, so the right-hand padding lands beside both of them.
  island_at(gui, "favorites_hint", Pivot::LeftTop, [&] {
    ImGui::Dummy(ImVec2(1, 2));
    ImGui::Dummy(ImVec2(8, 1));
    ImGui::SameLine(0, 0);
    ImGui::BeginGroup();
    theme::StyledText title{std::string(kFavoritesHintTitle), 13, c.text};
    title.strong = true;
    theme::label(title);
    theme::label({std::string(kFavoritesHintText), 11, c.letter});
    ImGui::EndGroup();
    ImGui::SameLine(0, 0);
    ImGui::Dummy(ImVec2(8, 1));
    ImGui::Dummy(ImVec2(1, 2));
  }, corner.x, corner.y, th);
}

// Draws one row of the picker and returns true when a tool not yet pinned was clicked. A pinned
// tool's row keeps the same size, so the list's layout does not depend on what is pinned.
bool favorites_rail::picker_row(ImGuiContext* gui, tools::ToolType t, bool present, AppTheme th) {
  const FlyoutColors c = flyout_colors(th);
  const RailFace& f = rail_face(t);
  const std::string id = "favorites:pick:" + std::string(tools::tool_name(t));
  const ImVec2 p = ImGui::GetCursorScreenPos();
  // A tool already pinned is a row to read, not to press: it senses the hover only.
  const ImGuiID row_id = ImGui::GetID(id.c_str());
  // Stays false for a pinned tool, whose row is an empty item and takes no click.
  bool clicked = false;
  if (present)
    ImGui::Dummy(ImVec2(210, 30));
  else
    clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(210, 30));
  // The toolkit's focus frame, while the keyboard's navigation has brought the focus to the row.
  if (!present) ImGui::RenderNavHighlight(ImRect(p, ImVec2(p.x + 210, p.y + 30)), row_id);
  // Refers to the last submitted item, so it has to stay ahead of any further item. It works for
  // the empty item of a pinned row as well.
  const bool hovered = ImGui::IsItemHovered();
  const Rect r{vv(p), {p.x + 210, p.y + 30}};
  note_rect(gui, id, r);
  theme::Shapes sh;
  // A tool not yet pinned lights up under the pointer and offers a plus; a pinned one is
  // drawn faint with a check mark.
  const float hv = theme::animate_bool(row_id ^ 0x7069636bu, hovered && !present, 0.12f);
  // Tests the fading value and not the pointer, so the wash fades out after the pointer has left.
  if (hv > 0) {
    // All channels are scaled because the shape takes a premultiplied colour. At full hover the
    // alpha is 0.14 × 255, about 36.
    const float k = 0.14f * hv;
    sh.push_back(theme::RectShape{r,
                                  10,
                                  {theme::round_channel(c.accent.r * k), theme::round_channel(c.accent.g * k),
                                   theme::round_channel(c.accent.b * k), theme::round_channel(255 * k)},
                                  {}});
  }
  const theme::Color32 faint = theme::tokens().text_faint;
  const theme::Color32 ink = present ? faint : c.accent;
  // A box of 16 points, 9 in from the left edge. The label starts at 34, which leaves 9 points
  // after the box.
  const Rect box{{r.min.x + 9, r.center().y - 8}, {r.min.x + 25, r.center().y + 8}};
  if (f.face.icon)
    f.face.icon(sh, box, ink);
  else
    sh.push_back(theme::TextShape{box.center(), {0.5f, 0.5f}, std::string(f.face.glyph), 13, f.face.family, ink});
  sh.push_back(theme::TextShape{{r.min.x + 34, r.center().y},
                                {0, 0.5f},
                                std::string(f.label),
                                13,
                                theme::Family::Proportional,
                                present ? ink : c.text});
  const Vec2 mark{r.max.x - 17, r.center().y};
  if (!present) {
    // The accent at its opacity: every channel of the premultiplied colour scaled.
    const float k = 0.4f + 0.6f * hv;
    const theme::Color32 plus{theme::round_channel(c.accent.r * k), theme::round_channel(c.accent.g * k),
                              theme::round_channel(c.accent.b * k), theme::round_channel(255 * k)};
    // The plus is 9 points across and goes from 0.4 to full opacity as the row lights up, so it
    // can be seen before the pointer arrives.
    sh.push_back(theme::LineShape{{mark.x - 4.5f, mark.y}, {mark.x + 4.5f, mark.y}, {1.4f, plus}});
    sh.push_back(theme::LineShape{{mark.x, mark.y - 4.5f}, {mark.x, mark.y + 4.5f}, {1.4f, plus}});
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  } else {
    // The check mark is given in fractions of a 14-point box centred on the same point as the
    // plus, so both marks line up down the list. The fraction (0.42, 0.74) lies 5.88 right of and
    // 10.36 below the box's corner.
    const Vec2 o{r.max.x - 24, r.center().y - 7};
    auto at = [&](float x, float y) { return Vec2{o.x + 14 * x, o.y + 14 * y}; };
    sh.push_back(theme::PathShape{
        {at(0.18f, 0.52f), at(0.42f, 0.74f), at(0.82f, 0.28f)}, false, theme::kTransparent, {1.8f, c.accent}});
  }
  theme::paint(ImGui::GetWindowDrawList(), sh);
  return clicked && !present;
}

// Shows every offered tool with its pinned flag and returns the one clicked in this frame, if any.
// `limit` is the greatest height of the rows; a longer list scrolls.
std::optional<tools::ToolType> show_favorites_picker(ImGuiContext* gui, Vec2 anchor, float limit,
                                                     const std::vector<std::pair<tools::ToolType, bool>>& offered,
                                                     AppTheme th) {
  std::optional<tools::ToolType> picked;
  island_at(gui, "favorites_picker", Pivot::LeftTop, [&] {
    // Like a hub's flyout, over the notation toolbar beside the rail, which would otherwise cover
    // the start of its rows.
    keep_over_the_islands();
    theme::extra_gap(4);
    ImGui::Dummy(ImVec2(8, 1));
    ImGui::SameLine(0, 0);
    theme::eyebrow("Add a tool");
    theme::extra_gap(2);
    // Room beside the rows for the scroll bar, when the list scrolls, so that it covers no row's mark.
    const float content = 32.0f * static_cast<float>(offered.size());
    const float bar = content > limit ? ImGui::GetStyle().ScrollbarSize : 0.0f;
    ImGui::BeginChild("favorites_picker_rows", ImVec2(210 + bar, std::min(limit, content)));
    // The loop goes on after a pick so that all rows are drawn in that frame too.
    for (const auto& [t, present] : offered) {
      if (favorites_rail::picker_row(gui, t, present, th)) picked = t;
    }
    // The toolkit needs this call for each `BeginChild`, whatever that one returned, so nothing
    // may leave the body between the two.
    ImGui::EndChild();
  }, anchor.x, anchor.y, th);
  return picked;
}

// Draws the hub's tools as rows and returns the one clicked in this frame, if any. Closing the
// flyout is not done here: `flyout_after` does it when told of the pick.
std::optional<tools::ToolType> show_flyout(ImGuiContext* gui, const RailHub& hub, Vec2 anchor,
                                           tools::ToolType current, AppTheme th) {
  std::optional<tools::ToolType> picked;
  const FlyoutColors c = flyout_colors(th);
  // `flyout_anchor` gives minus infinity when the rail has no rectangle, and this turns it into 0.
  const Vec2 at{std::max(anchor.x, 0.0f), anchor.y};
  island_at(gui, "rail_flyout", Pivot::LeftTop, [&] {
    // The card opens beside the rail over the islands next to it (the notation toolbar), which
    // would otherwise lie over the start of its rows.
    keep_over_the_islands();
    theme::extra_gap(4);
    ImGui::Dummy(ImVec2(8, 1));
    ImGui::SameLine(0, 0);
    theme::eyebrow(hub.caption);
    theme::extra_gap(2);
    for (auto name : hub.tools) {
      const tools::ToolType t = tool_of_name(name);
      const RailFace& f = rail_face(t);
      // The id comes from the tool's type name, so a name may stand just once in a hub; two equal
      // rows would share one id and confuse their clicks.
      const std::string id = "flyout:" + std::string(name);
      const ImVec2 p = ImGui::GetCursorScreenPos();
      const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(196, 30));
      const bool hovered = ImGui::IsItemHovered();
      const Rect r{vv(p), {p.x + 196, p.y + 30}};
      note_rect(gui, id, r);
      // Needs the id of the button just submitted, so no other item may come between them.
      const float hv = theme::animate_bool(ImGui::GetItemID() ^ 0x686f7672u, hovered, theme::kHoverAnimationTime);
      theme::Shapes sh;
      // The row of the tool in use has a steady fill and an accent edge, and takes no hover wash
      // on top.
      if (t == current) {
        sh.push_back(theme::RectShape{r, 10, c.lit_row, {1, c.accent}});
      } else if (hv > 0) {
        const float k = 0.14f * hv;
        sh.push_back(theme::RectShape{r,
                                      10,
                                      {theme::round_channel(c.accent.r * k), theme::round_channel(c.accent.g * k),
                                       theme::round_channel(c.accent.b * k), theme::round_channel(255 * k)},
                                      {}});
      }
      // The icon is centred 17 points from the left edge and the key cap below 17 from the right,
      // which makes the row symmetrical.
      const Rect box{{r.min.x + 17 - 8, r.center().y - 8}, {r.min.x + 17 + 8, r.center().y + 8}};
      if (f.face.icon)
        f.face.icon(sh, box, c.accent);
      else
        sh.push_back(theme::TextShape{
            box.center(), {0.5f, 0.5f}, std::string(f.face.glyph), 13, theme::Family::Proportional, c.accent});
      sh.push_back(theme::TextShape{
          {r.min.x + 34, r.center().y}, {0, 0.5f}, std::string(f.label), 13, theme::Family::Proportional, c.text});
      // A tool without a key letter gets no cap at all. The cap is a fixed 18 by 17 points and
      // does not grow with its text.
      if (!f.key_letter.empty()) {
        const Rect cap{{r.max.x - 17 - 9, r.center().y - 8.5f}, {r.max.x - 17 + 9, r.center().y + 8.5f}};
        sh.push_back(theme::RectShape{cap, 4, c.cap, {1, c.cap_outline}});
        sh.push_back(theme::TextShape{
            cap.center(), {0.5f, 0.5f}, std::string(f.key_letter), 10.5f, theme::Family::Proportional, c.letter});
      }
      // The row's shapes are painted together at the end, in the order they were added: wash,
      // icon, label, then the cap with its letter.
      theme::paint(ImGui::GetWindowDrawList(), sh);
      if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
      if (clicked) picked = t;
    }
  }, at.x, at.y, th);
  return picked;
}

}  // namespace client::ui::chrome
