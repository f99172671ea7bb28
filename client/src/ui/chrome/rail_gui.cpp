/*
 * Draws the tool rail for one frame and reports clicks, drags and toggles in a RailOutput, leaving
 * the caller to act on them. rail_keys settles hubs, plain keys, key size and placement from the
 * input; lay_out_tool_rail and show_tool_rail both start there, so the same input gives the same
 * place whether it is asked for early or drawn. Drawing hands a shared RailDraw to the key
 * functions, which write choices into its output and return rectangles and toggles as RailDrawn.
 * Callbacks in the input can take over the drawing of the keys. The key functions draw at the
 * ImGui cursor, so they belong inside the island's body.
 */
#include "client/src/ui/chrome/rail_gui.hpp"

#include <algorithm>
#include <string>

#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/chrome/key.hpp"
#include "client/src/ui/chrome/paint.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/item.hpp"
#include "platform/src/shell/cursors.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::ui::chrome {

namespace {

Key face_key(tools::ToolType t, std::string name, std::string body, float size, bool lit) {
  const RailFace& f = rail_face(t);
  return Key{f.face, std::move(name), std::string(f.label), std::string(f.key_letter), std::move(body), size, lit,
             true};
}
}  // namespace

namespace {

// The rail's keys: the music rail's plain keys, the hubs, and the favourites shown.
struct RailKeys {
  std::vector<RailHub> hubs;
  std::vector<std::string_view> plain;
  float size = 36;
  RailPlacement place;
};

RailKeys rail_keys(const RailInput& in) {
  RailKeys k;
  // A hub list that is set but empty still counts as the application's choice: the rail then has
  // no hubs, and rail_hubs is not asked.
  k.hubs = in.hubs ? *in.hubs : rail_hubs(in.rail, false, in.experimental, in.profile);
  const bool music = in.rail == uint8_t{1};
  if (music) k.plain = music_rail_tools(in.experimental);
  // Unset means this is no favourites rail, which the size calculation can tell apart from a
  // favourites rail with zero visible tools.
  std::optional<std::size_t> favorite_keys;
  if (in.rail == uint8_t{4} && in.favorites)
    favorite_keys = in.favorites->visible([](std::string_view id) { return tools::favorite_ids::desktop_knows(id); }).size();
  // The size has to be known before the placement below, which takes it as an input.
  k.size = rail_key_size({k.plain.size(), k.hubs.size(), favorite_keys, in.in_room}, in.free_area.height());
  static const RailPositions kNone;
  k.place = rail_placement(in.positions ? *in.positions : kNone, rail_name(in.rail), in.free_area, in.in_room, k.size,
                           in.screen, in.last_size);
  return k;
}

// The pivot says which point of the rail place.at refers to. The layout and the drawing both take
// it from here, because a different pivot in one of them would shift the predicted rectangle away
// from the drawn rail.
Pivot rail_pivot(const RailPlacement& place) { return place.docked ? Pivot::LeftCenter : Pivot::LeftTop; }

}  // namespace

RailLayout lay_out_tool_rail(const RailInput& in) {
  const RailKeys k = rail_keys(in);
  return {k.size, island_place("tool_rail", rail_pivot(k.place), k.place.at)};
}

RailDrawn rail_tool_key(RailDraw& d, tools::ToolType tool, float size) {
  const RailFace& f = rail_face(tool);
  const KeyResult k =
      Key::show(face_key(tool, tool_key_name(tool), std::string(f.hint), size, d.in.current == tool), d.gui);
  // Without a click chosen stays unset, meaning no change; that differs from a chosen None, which
  // puts the tool away.
  if (k.clicked) d.out.chosen = toggled_tool(d.in.current, tool);
  return {k.rect, false};
}

namespace {
// A plain tool key, a hub key and the toolbox keys, as the application draws them when it says how.
RailDrawn plain_tool_key(RailDraw& d, tools::ToolType tool, float size) {
  // A callback may call rail_tool_key itself to add to the usual key: that function does not come
  // back through this one, so there is no endless recursion.
  return d.in.tool_key ? d.in.tool_key(d, tool, size) : rail_tool_key(d, tool, size);
}
RailDrawn hub_key(RailDraw& d, const HubKeyNames& names, const RailHub& hub, bool open, float size) {
  return d.in.hub_key ? d.in.hub_key(d, names, hub, open, size) : rail_hub_key(d, names, hub, open, size);
}
RailDrawn toolbox_keys(RailDraw& d, bool open, float size) {
  return d.in.toolbox_keys ? d.in.toolbox_keys(d, open, size) : rail_toolbox_keys(d, open, size);
}
}  // namespace

RailDrawn rail_hub_key(RailDraw& d, const HubKeyNames& names, const RailHub& hub, bool open, float size) {
  // The "Erase & Fix" hub is recognised by its caption alone, so another hub given the same
  // caption would read the eraser's memory too.
  const tools::ToolType remembered =
      hub.caption == erase_and_fix_hub().caption ? d.in.erase_fix_remembered : hub_tool(d.in.remembered, hub);
  // Lit when the current tool is anywhere in the hub, not just when it is the one on the key: a
  // hub showing A is also lit while its tool B is current.
  const bool lit = std::any_of(hub.tools.begin(), hub.tools.end(),
                               [&](std::string_view t) { return tool_of_name(t) == d.in.current; });
  // Over the corner the key's hover card is the corner's: the hub's caption and what it does.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The hover card's text must be settled before Key::show runs, so the key's square is predicted
  // here from the cursor and the size. Once the key is drawn, its reported rectangle is used
  // instead.
  const bool over_corner =
      hub_corner_rect(Rect{{at.x, at.y}, {at.x + size, at.y + size}}).contains(vv(ImGui::GetIO().MousePos));
  Key key = face_key(remembered, names.key, names.hover, size, lit);
  if (over_corner) {
    key.title = std::string(hub.caption);
    key.shortcut.clear();
    key.body = std::string(kHubCornerText);
  }
  const KeyResult k = Key::show(key, d.gui);
  // The corner: its own click target over the key's bottom-right square.
  const Rect corner = hub_corner_rect(k.rect);
  note_rect(d.gui, names.corner, corner);
  // The corner button moves ImGui's layout cursor. It is saved here and put back after the button,
  // or the next key would be laid out from the corner instead of below this key.
  const ImVec2 back = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(corner.min.x, corner.min.y));
  // Applies to the last item submitted, the key, and lets the button on top of it take the
  // pointer. It must therefore come before InvisibleButton, which becomes the last item itself.
  ImGui::SetItemAllowOverlap();
  const bool corner_clicked = ImGui::InvisibleButton(names.corner.c_str(), ImVec2(15, 15));
  const bool corner_hovered = ImGui::IsItemHovered();
  if (corner_hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  ImGui::SetCursorScreenPos(back);
  const auto tri = hub_corner_triangle(k.rect);
  theme::paint(ImGui::GetWindowDrawList(),
               theme::PathShape{{tri[0], tri[1], tri[2]}, true, key_ink(d.th, lit, open || corner_hovered), {}});
  // A toggle wins over a plain click: if the key reports a click in the same frame as its corner,
  // the flyout toggles and the current tool stays as it is.
  const bool toggle = corner_clicked || k.secondary_clicked;
  if (!toggle && k.clicked) d.out.chosen = toggled_tool(d.in.current, remembered);
  return {k.rect, toggle};
}

RailDrawn rail_toolbox_keys(RailDraw& d, bool open, float size) {
  RailDrawn erase_fix;
  // The catalogue's order decides which eight tools appear and in what order. Both kinds of key go
  // through the wrappers, so the application's own tool and hub drawing also applies here.
  for (const auto& f : tool_catalogue().first(8)) {
    const tools::ToolType t = tool_of_name(f.tool);
    if (t != tools::ToolType::Eraser) {
      plain_tool_key(d, t, size);
      continue;
    }
    const tools::ToolType remembered = d.in.erase_fix_remembered;
    // The key's name follows the remembered tool and changes with it, while the corner keeps one
    // fixed name. If no Eraser were among the eight, the result would stay an empty rectangle with
    // no toggle.
    erase_fix = hub_key(d, {tool_key_name(remembered), "toolbox_hub:more", std::string(rail_face(remembered).hint)},
                        erase_and_fix_hub(), open, size);
  }
  return erase_fix;
}

// Hover and click are tested against the mouse position, with no ImGui button laid over the key.
// Two areas are in play: remove_badge_rect is painted and noted, remove_badge_hit decides what the
// pointer touches.
bool favorites_rail::remove_badge(ImGuiContext* gui, Rect key, tools::ToolType tool, bool shown) {
  if (!shown) return false;
  const std::string badge_id = "favorites:remove:" + std::string(tools::tool_name(tool));
  const Rect badge = remove_badge_rect(key);
  note_rect(gui, badge_id, badge);
  const ImVec2 m = ImGui::GetIO().MousePos;
  const bool over = remove_badge_hit(key).contains({m.x, m.y});
  // The badge swells by a point as the pointer comes over it, in the theme's red ringed with its
  // surface.
  const float hv = theme::animate_bool(ImGui::GetID(badge_id.c_str()), over, 0.1f);
  const theme::Tokens tk = theme::tokens();
  // With hv going from 0 to 1 the radius grows from 6.5 to 7.5, while the white bar keeps its
  // length of 5.2.
  theme::paint(ImGui::GetWindowDrawList(),
               theme::Shapes{theme::CircleShape{badge.center(), 6.5f + hv, tk.danger, {1, tk.surface}},
                             theme::LineShape{{badge.center().x - 2.6f, badge.center().y},
                                              {badge.center().x + 2.6f, badge.center().y},
                                              {1.6f, theme::kWhite}}});
  // There is no ImGui item to take a response from, so one is filled in by hand. It is passed on
  // in frames without hover too, before the early return.
  theme::Response tip;
  tip.id = ImGui::GetID(badge_id.c_str());
  tip.rect = badge;
  tip.hovered = over;
  tip.fancy_tooltip("Remove from Favorites");
  if (!over) return false;
  ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // A click: pressed on the badge and let go there without a drag.
  const ImVec2 pressed_at = ImGui::GetIO().MouseClickedPos[ImGuiMouseButton_Left];
  // The early return above has checked where the pointer is now; this checks where the press
  // began. A press that started elsewhere on the key and slid onto the badge removes nothing.
  return theme::clicked_now() && remove_badge_hit(key).contains({pressed_at.x, pressed_at.y});
}

// d.in.favorites must not be null; show_tool_rail checks it before calling. The list is only read
// here: moves and removals go to the output, so positions hold still during the loop.
void rail_favorites(RailDraw& d, float size) {
  const KnownTool known = [](std::string_view id) { return tools::favorite_ids::desktop_knows(id); };
  const std::vector<std::string> visible = d.in.favorites->visible(known);
  // The two lists are read by the same index: the key shows shown[i] and a removal reports
  // visible[i], so they must stay in step.
  const std::vector<tools::ToolType> shown = tools::favorite_ids::tool_for_id(std::span<const std::string>(visible));
  const bool arranging = d.in.favorites_arranging;
  for (std::size_t i = 0; i < visible.size() && i < shown.size(); ++i) {
    const tools::ToolType t = shown[i];
    const std::string tname(tools::tool_name(t));
    const RailFace& f = rail_face(t);
    if (!arranging) {
      const KeyResult k = Key::show(Key{f.face, "favorites:tool:" + tname, std::string(f.label),
                                        std::string(f.key_letter), std::string(f.hint), size, d.in.current == t, true},
                                    d.gui);
      if (k.clicked) d.out.chosen = toggled_tool(d.in.current, t);
      continue;
    }
    // Only the topmost control under the pointer is hovered: over its corner badge the key shows
    // no hover card of its own, the badge's tooltip does.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 m = ImGui::GetIO().MousePos;
    const bool over = remove_badge_hit(Rect{{at.x, at.y}, {at.x + size, at.y + size}}).contains({m.x, m.y});
    // The key being dragged leaves its place empty: it is drawn only under the pointer.
    const ImGuiPayload* held = ImGui::GetDragDropPayload();
    // The payload may belong to some other drag, so its type and size are checked before the bytes
    // are read as an index. Dragging the third key stores 2, and only the key with i equal to 2 is
    // lifted.
    const bool lifted = held && held->IsDataType("favorites") && held->DataSize == sizeof(uint32_t) &&
                        *static_cast<const uint32_t*>(held->Data) == static_cast<uint32_t>(i);
    // The lifted key is made transparent rather than skipped: it must still be submitted to hold
    // its place in the column and to carry the drag source.
    if (lifted) ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 0.0f);
    // Both variants use the same name, so crossing onto the badge changes only the hover card and
    // not the key's identity.
    const KeyResult k = Key::show(over ? Key{f.face, "favorites:tool:" + tname, "", "", "", size, false, true}
                                       : Key{f.face, "favorites:tool:" + tname, std::string(f.label), "",
                                             "Drag to move it; the corner removes it.", size, false, true},
                                  d.gui);
    if (lifted) ImGui::PopStyleVar();
    bool dragged = false;
    // Attaches to the last item, so nothing may be submitted between the key and this call.
    // ImGui's preview is turned off because the key itself is painted under the pointer.
    if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID | ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
      const uint32_t payload = static_cast<uint32_t>(i);
      // ImGui copies the payload, so a local variable is enough.
      ImGui::SetDragDropPayload("favorites", &payload, sizeof payload);
      ImGui::EndDragDropSource();
      dragged = true;
      // The key follows the pointer, its centre under it, above everything.
      const ImVec2 m = ImGui::GetIO().MousePos;
      // With a size of 36 and the pointer at (100, 200), the key covers (82, 182) to (118, 218).
      const Rect at{{m.x - size / 2, m.y - size / 2}, {m.x + size / 2, m.y + size / 2}};
      theme::paint(ImGui::GetForegroundDrawList(),
                   key_shapes(Key{f.face, "", "", "", "", size, false, true}, at, false, 1, true, d.th));
    }
    // While a mouse button holds another item active, ImGui would normally report no hover here;
    // the flag keeps the grab cursor in that case.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) && !dragged)
      ImGui::SetMouseCursor(platform::shell::kCursorGrab);
    if (ImGui::BeginDragDropTarget()) {
      // Accepting before delivery returns the payload while the pointer merely hovers, which is
      // what allows the insertion line to be shown. IsDelivery below is true only on release, so
      // the move is reported once.
      if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(
              "favorites", ImGuiDragDropFlags_AcceptBeforeDelivery | ImGuiDragDropFlags_AcceptNoDrawDefaultRect)) {
        const uint32_t from = *static_cast<const uint32_t*>(p->Data);
        if (from != i) {
          const Segment line = insertion_line(k.rect, from, i);
          theme::paint(ImGui::GetWindowDrawList(),
                       theme::LineShape{line.from, line.to, {2.5f, key_colors(d.th).accent}});
        }
        // Both numbers are visible positions: the first key dropped on the third reports {0, 2}.
        if (p->IsDelivery()) d.out.favorites.move = std::pair<std::size_t, std::size_t>{from, i};
      }
      ImGui::EndDragDropTarget();
    }
    // Hidden on the key being dragged, the badge also returns false, so a drag cannot end in a
    // removal on that key.
    if (favorites_rail::remove_badge(d.gui, k.rect, t, !dragged)) d.out.favorites.remove = visible[i];
  }
  const FavoritesAddKey add = favorites_rail::add_key(d.gui, size, d.in.favorites_picker_open, visible.empty(), d.th);
  d.out.favorites.toggle_picker = add.clicked;
  d.out.favorites.pulsing = add.pulsing;
  const bool arrange_on = arrange_enabled(visible.size(), arranging);
  // One key enters and leaves arrange mode. Only the toggle is reported, and the words and lit
  // state change once the caller passes the new favorites_arranging.
  d.out.favorites.toggle_arranging =
      Key::show(Key{{"", favorites_rail::icon_arrange},
                    "favorites:arrange",
                    arranging ? "Done" : "Arrange",
                    "",
                    arranging ? "Finish moving and removing tools." : "Move or remove your favourite tools.",
                    size,
                    arranging,
                    arrange_on},
                d.gui)
          .clicked;
}

RailOutput show_tool_rail(ImGuiContext* gui, const RailInput& in, AppTheme th) {
  RailOutput out;
  const RailKeys keys = rail_keys(in);
  const auto& hubs = keys.hubs;
  const auto& plain = keys.plain;
  const float s = keys.size;
  out.key_size = s;
  // With three hubs there are four slots, 0 to 2 for the hubs and 3 for "Erase & Fix". A slot
  // whose key is not drawn, such as the last one on the favourites rail, keeps its empty
  // rectangle.
  out.hub_rects.assign(hubs.size() + 1, Rect{});
  const RailPlacement place = keys.place;
  const std::size_t h = hubs.size();
  // Holds references to the input and to the local output, so a callback must not keep it beyond
  // its call.
  RailDraw d{gui, in, out, th};
  // A hub key that reported a toggle asks for its flyout.
  auto keep = [&](std::size_t index, const RailDrawn& key) {
    out.hub_rects[index] = key.rect;
    if (key.toggle) out.toggles.push_back(index);
  };
  // An unset open_flyout equals no index, so every hub key is then drawn closed.
  auto toolbox = [&] { keep(h, toolbox_keys(d, in.open_flyout == h, s)); };

  const Pivot pivot = rail_pivot(place);
  // The order of calls in this body is the order of the keys down the rail.
  island_at(gui, "tool_rail", pivot, [&] {
    out.grip = grip(gui, "tool_rail:grip", kRailGripTitle, kRailGripText, s, 8, th);
    // Rail 4 without a list is drawn like an ordinary rail, toolbox first or last, which keeps
    // rail_favorites from being called with a null list.
    const bool favorites_rail = in.rail == uint8_t{4} && in.favorites;
    const bool instrument_first = in.leads_with_instrument && !favorites_rail;
    const bool instrument_keys = !plain.empty() || h > 0;
    if (favorites_rail) {
      if (in.favorites_keys)
        in.favorites_keys(d, s);
      else
        rail_favorites(d, s);
    } else if (!instrument_first) {
      toolbox();
      // Skipped when no instrument keys follow, or this divider and the one above undo would stand
      // next to each other.
      if (instrument_keys) rail_divider(th);
    }
    for (auto t : plain) plain_tool_key(d, tool_of_name(t), s);
    for (std::size_t i = 0; i < h; ++i)
      keep(i, hub_key(d, hub_key_names(i, hubs[i]), hubs[i], in.open_flyout == i, s));
    if (instrument_first) {
      rail_divider(th);
      toolbox();
    }
    rail_divider(th);
    out.undo =
        Key::show(Key{{"", theme::icon_undo}, "undo", "Undo", in.undo_keys, "", s, false, true}, gui).clicked;
    out.redo =
        Key::show(Key{{"", theme::icon_redo}, "redo", "Redo", in.redo_keys, "", s, false, true}, gui).clicked;
  }, place.at.x, place.at.y, th);
  // Read after the island is drawn, so it is this frame's rectangle; if none is recorded under
  // that name, the result is an empty one.
  out.rail = rect_of(gui ? gui : ImGui::GetCurrentContext(), "tool_rail").value_or(Rect{});
  return out;
}

// Every tool this desktop knows by a favourite id, in the id table's order (the instrument tools
// too); Passage Audition only while the experimental audition is on.
std::vector<std::pair<tools::ToolType, bool>> favorites_offered(const FavoriteTools& list, bool experimental) {
  std::vector<std::pair<tools::ToolType, bool>> out;
  for (const auto& row : tools::tool_id_table()) {
    // Only the offer is affected: a favourite already in the list stays there when the setting
    // goes off.
    if (row.tool == tools::ToolType::PassageAudition && !experimental) continue;
    // The whole stored list is searched, not just its visible part.
    const bool present = std::find(list.ids.begin(), list.ids.end(), row.id) != list.ids.end();
    out.emplace_back(row.tool, present);
  }
  return out;
}

}  // namespace client::ui::chrome
