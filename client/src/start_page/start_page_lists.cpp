// The start page's lists: the recent files, the rooms with their rows' buttons, the library's
// card and the undo strip.
#include <algorithm>
#include <filesystem>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "imgui.h"
#include "client/src/bidi/bidi.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/library/thumbnails.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/start_page/page_frame.hpp"
#include "client/src/start_page/room_art.hpp"
#include "client/src/start_page/toolkit_window.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/base_controls.hpp"

namespace client::start_page {

void empty_note(std::string_view text) {
  theme::well_row_grained(fmt::format("empty/{}", text), true, [&] {
    theme::label({std::string(text), 12, theme::tokens().text_muted}, std::max(ImGui::GetContentRegionAvail().x, 1.0f));
  });
}

std::string recent_file_label(const history::HistoryItem& item) {
  if (item.name && !trim(*item.name).empty()) return *item.name;
  const std::string stem = std::filesystem::path(item.id).stem().string();
  return stem.empty() ? item.id : stem;
}

}  // namespace client::start_page

namespace client::start_page::page_frame {

namespace {

void empty_note(Frame& f, std::string_view text) {
  start_page::empty_note(text);
  f.layout.texts.emplace_back(text);
}

theme::Rect row_button(const char* id, void (*icon)(theme::Shapes&, theme::Rect, theme::Color32), const char* tip) {
  ImGui::PushID(id);
  ImGui::Dummy({22, 22});
  ImGui::PopID();
  const theme::Rect where = last_rect();
  const bool hot = ImGui::IsMouseHoveringRect({where.min.x, where.min.y}, {where.max.x, where.max.y}) &&
                   ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  const theme::Tokens t = theme::tokens();
  theme::Shapes shapes;
  if (hot)
    shapes.push_back(theme::RectShape{where, 6, theme::from_unmultiplied(t.danger.r, t.danger.g, t.danger.b, 36), {}});
  icon(shapes, {{where.min.x + 4, where.min.y + 4}, {where.max.x - 4, where.max.y - 4}}, hot ? t.danger : t.text_muted);
  theme::paint_here(shapes);
  // The theme's styled tooltip, after the same pause as every other control's.
  theme::Response help;
  help.rect = where;
  help.hovered = hot;
  help.id = ImGui::GetID(id);
  help.fancy_tooltip(tip);
  return where;
}

bool inside(const theme::Rect& r, ImVec2 p) {
  return r.width() > 0 && p.x >= r.min.x && p.x < r.max.x && p.y >= r.min.y && p.y < r.max.y;
}

}  // namespace

void recent_files(Frame& f) {
  if (!f.view.history_items) return;
  std::vector<const history::HistoryItem*> files;
  for (const auto& it : *f.view.history_items)
    if (it.item_type == history::ItemType::LocalPdf) files.push_back(&it);
  std::stable_sort(files.begin(), files.end(), [](auto* a, auto* b) { return a->last_accessed > b->last_accessed; });
  f.text("Recent scores");
  if (files.empty()) {
    empty_note(f, "No scores yet. Open a PDF to start.");
    return;
  }
  for (std::size_t i = 0; i < files.size() && i < 10; ++i) {
    const auto& it = *files[i];
    const std::string name = recent_file_label(it);
    // A long name is shortened with "…" to the column, as the cards' captions are; the whole
    // name shows as the row's tooltip.
    const float room = ImGui::GetContentRegionAvail().x - 2 * ImGui::GetStyle().FramePadding.x;
    const std::string shown =
        elide_to_width(name, std::max(room, 0.0f), [](std::string_view s) { return theme::label_width(s); });
    theme::Rect r;
    ImGui::PushID(static_cast<int>(i));
    if (f.button(shown.c_str(), r)) set_action(f.action, act::OpenRecent{it.id});
    if (shown != name && ImGui::IsItemHovered()) theme::hover_text(name);
    ImGui::PopID();
    f.layout.recent_files.push_back(r);
  }
  ImGui::Dummy({0, 16});
}

constexpr float kTileArt = 148;

// A 22-point square of a room tile's foot row: the icon muted, or in the danger colour on a faint
// danger square under the pointer. It senses nothing itself: the card tests the pointer against
// the rectangle it returns.
void rooms_list(Frame& f, const RoomsListView& v) {
  if (!v.history_items) return;
  f.text("Recent rooms");
  ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
  static const Presence kNone;
  const Presence& presence = v.presence ? *v.presence : kNone;
  auto rooms = recent_rooms(*v.history_items, presence);
  if (rooms.empty()) {
    empty_note(f, kNoRooms);
    return;
  }
  const float avail = ImGui::GetContentRegionAvail().x;
  const int cols = room_columns(avail);
  const float w = (avail - static_cast<float>(cols - 1) * 12) / static_cast<float>(cols);
  for (std::size_t i = 0; i < rooms.size() && i < kMaxRoomTiles; ++i) {
    const auto& it = *rooms[i];
    if (i % static_cast<std::size_t>(cols) != 0)
      ImGui::SameLine(0, 12);
    else if (i > 0)
      ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
    ImGui::PushID(it.id.c_str());
    StartLayout::Tile tile;
    tile.code = it.id;
    tile.status = room_status_line(it, presence, v.now);
    tile.remove_deletes = can_delete_for_everyone(it);
    const api::RoomCard card = tile_card(it, v.server_rooms);
    const auto present = presence.find(it.id);
    const bool waiting = present != presence.end() && !present->second.empty();
    const std::optional<library::Thumbnail> page = v.score_page ? v.score_page(card) : std::nullopt;
    theme::Response r;
    in_column(w, [&] {
      r = room_card(it.id, [&] {
        // The room's preview across the card, then its status and the two buttons beneath.
        ImGui::Dummy({std::max(ImGui::GetContentRegionAvail().x, 40.0f), kTileArt});
        tile.art = last_rect();
        paint_preview(tile.art, card, waiting, page ? &*page : nullptr);
        ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
        const theme::Tokens t = theme::tokens();
        const theme::Color32 ink = waiting ? t.success : it.hosted ? t.accent : t.text_muted;
        const float spacing = ImGui::GetStyle().ItemSpacing.x;
        foot_label(tile.status, ink, 58);
        ImGui::SameLine(0, 0);
        ImGui::Dummy({std::max(ImGui::GetContentRegionAvail().x - 50 - spacing, 0.0f), 22});
        ImGui::SameLine(0, 0);
        tile.archive = row_button("archive", theme::icon_close, "Archive room");
        ImGui::SameLine(0, 6);
        tile.remove =
            row_button("remove", theme::icon_trash,
                       tile.remove_deletes ? "Delete this room for everyone" : "Forget this room on this device");
      });
    });
    tile.card = r.rect;
    // The badge lies on the art this frame's card painted.
    tile.resume = shows_resume_badge(it, v.now) && room_art(it.id).has_value();
    if (tile.resume) paint_resume_badge(room_art(it.id)->rect);
    f.layout.texts.push_back(tile.status);
    if (r.clicked) {
      const ImVec2 at = ImGui::GetIO().MousePos;
      if (inside(tile.remove, at))
        if (tile.remove_deletes)
          set_action(f.action, act::DeleteRoom{it.id});
        else
          set_action(f.action, act::ForgetRoom{it.id});
      else if (inside(tile.archive, at))
        set_action(f.action, act::ArchiveRoom{it.id});
      else
        set_action(f.action, act::OpenRoom{it.id});
    }
    f.layout.tiles.push_back(std::move(tile));
    ImGui::PopID();
  }
  theme::extra_gap(8);
}

void library_card(Frame& f) {
  f.view.library_hub();
  f.layout.library = last_rect();
}

// The page's own list, while the library's card does not draw it.
void own_rooms_list(Frame& f) {
  if (!f.view.identity || f.view.rooms_in_hub) return;
  RoomsListView v;
  v.history_items = f.view.history_items;
  v.presence = f.view.presence;
  v.now = f.view.now;
  // On the dashboard the section is a card of its own, across the column.
  theme::card("recent_rooms", [&] { rooms_list(f, v); });
}

// The undo strip: a small window in the theme's modal frame, floating 24 points above the bottom
// centre of the window: "Archived {}" and a frameless Undo.
void undo_strip(Frame& f) {
  if (!f.view.undo) return;
  const theme::Tokens t = theme::tokens();
  theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
  frame.margin_left = frame.margin_right = 16;
  frame.margin_top = frame.margin_bottom = 12;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x / 2, vp->WorkPos.y + vp->WorkSize.y - 24}, ImGuiCond_Always,
                          {0.5f, 1.0f});
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {frame.margin_left, frame.margin_top});
  ImGui::Begin("##undo_strip", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  bring_current_window_to_front();
  {
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    theme::paint_window_frame({{at.x, at.y}, {at.x + size.x, at.y + size.y}}, frame);
  }
  const std::string label = fmt::format("Archived {}", bidi::bidi_reshape(f.view.undo->second));
  theme::label({label, 13, t.text});
  f.layout.texts.push_back(label);
  ImGui::SameLine(0, 16);
  const theme::Response undo = theme::add({{"Undo", 14, t.accent}, theme::kTransparent, theme::kTransparent, 0});
  f.layout.undo = undo.rect;
  if (undo.clicked) set_action(f.action, act::UnarchiveRoom{f.view.undo->first});
  ImGui::End();
}

}  // namespace client::start_page::page_frame
