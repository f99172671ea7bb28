// The score library window's Recent and Rooms faces: the recently opened scores as tiles beside
// the recent rooms, and the rooms found online as cards.
#include "client/src/library_window/library_window_hub_draw.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/library_window/library_window_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/bidi/bidi.hpp"
#include "client/src/library/pictures.hpp"
#include "client/src/start_page/room_art.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "shared/src/library/identity.hpp"

namespace client::library_window {

namespace {

namespace lib = shared::library;
namespace da = document_actions;
namespace act = document_actions::action;

}  // namespace

// The Recent face: the recent rooms beside (or above, when narrow) the recently opened scores.
void Hub::recent() {
  // Calling an empty std::function throws, so this test has to come before both layouts below.
  // Without a rooms drawer the scores take the whole face.
  if (!recent_rooms) {
    recently_opened();
    return;
  }
  // At 860 points or more the two halves stand side by side, and each adds the padding split_row
  // hands it beneath its own content. At 859 they are stacked.
  if (ImGui::GetContentRegionAvail().x >= 860) {
    start_page::split_row(
        "hub_recent",
        [&](float pad) {
          recent_rooms();
          ImGui::Dummy({0, pad});
        },
        [&](float pad) {
          recently_opened();
          ImGui::Dummy({0, pad});
        });
    return;
  }
  recent_rooms();
  ImGui::Dummy({0, 16 - ImGui::GetStyle().ItemSpacing.y});
  recently_opened();
}

// The scores opened last, or the starter scores before any was opened.
void Hub::recently_opened() {
  const auto opened = library::recently_opened(m, ui.instruments, 8);
  // Decides only the heading. A score whose file is missing does not count, so if the only score
  // ever opened is missing, whatever is listed stands under "Starter scores".
  const bool any_opened = std::any_of(m.scores.begin(), m.scores.end(),
                                      [](const lib::ScoreRecord& s) { return s.last_opened > 0 && !s.missing; });
  if (opened.empty()) {
    const char* line = "Scores you open from the library appear here. Choose Library to browse everything.";
    theme::label({line, 13, theme::tokens().text_muted, theme::serif_font(13).family},
                 std::max(ImGui::GetContentRegionAvail().x, 1.0f));
    l.texts.emplace_back(line);
    return;
  }
  const char* heading = any_opened ? "Recently opened" : "Starter scores";
  theme::section_eyebrow(heading);
  l.texts.emplace_back(heading);
  ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
  // In screen coordinates, like the item rectangles it is compared with in the loop.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  l.listed.clear();
  for (std::size_t i = 0; i < opened.size() && i < 8; ++i) {
    l.listed.push_back(opened[i]->id);
    if (i > 0) {
      // The group closed in recent_tile makes the whole tile the last item, so this asks whether
      // another one fits. In 700 points four tiles end at 4 * 143 + 3 * 12 = 608; a fifth would
      // end at 763 and goes to a new row.
      if (ImGui::GetItemRectMax().x + 12 + kRecentTileWidth <= right)
        ImGui::SameLine(0, 12);
      else
        ImGui::Dummy({0, 4});  // with the item spacing, 12 points between rows
    }
    recent_tile(*opened[i]);
  }
}

// A recently opened score: its first page, the "Resume" badge within a day of its opening, and
// its title beneath; a click opens it.
void Hub::recent_tile(const lib::ScoreRecord& s) {
  const theme::Tokens t = theme::tokens();
  ImGui::PushID(s.id.c_str());
  // The group turns the well and what is in it into one item, which recently_opened relies on to
  // place the next tile.
  ImGui::BeginGroup();
  // The well spans the available width: the tile's column ends 143 points on.
  std::optional<ColumnEnd> column(std::in_place, ImGui::GetCursorScreenPos().x + kRecentTileWidth);
  theme::Rect page;
  const theme::Response r = theme::well_row_grained(std::tuple{"library_recent_tile", s.id}, false, [&] {
    // Reserves the picture's place: 111 of the tile's 143 points, which leaves 32 for what the
    // well puts around it. Its rectangle is read on the next line, before another item replaces it
    // as the last one.
    ImGui::Dummy({111, 148});
    page = last_item();
    l.tile_pages.emplace_back(s.id, library::paint_page(page, picture(s, 240), library::recent_page_tint(t), t));
    // Painted after the page, so that the badge lies on top of it.
    if (library::opened_within_a_day(s.last_opened, lib::unix_now())) start_page::paint_resume_badge(page);
    ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
    // Measured at 12 points, the size it is drawn at, so the shortened title fits the 111 points.
    // The text recorded below is this shaped and shortened one, not the stored title.
    const std::string title = start_page::elide_to_width(
        bidi::bidi_reshape(s.title), 111, [](std::string_view x) { return theme::measure_text(x, 12).x; });
    ImGui::Dummy({111, 22});
    const theme::Rect row = last_item();
    theme::draw_text_anchored(ImGui::GetWindowDrawList(), {row.min.x, row.center().y}, {0, 0.5f}, title, 12, t.text,
                              theme::serif_font(12).family);
    l.texts.push_back(title);
  }).response;
  // Held in an optional so that the column can end here, before the group closes, and not at the
  // end of the method.
  column.reset();
  ImGui::EndGroup();
  l.recent_tiles.emplace_back(s.id, r.rect);
  l.recent_badges.emplace_back(s.id, library::opened_within_a_day(s.last_opened, lib::unix_now()));
  if (r.hovered) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // The tile may show a shortened title, so the hover text gives it in full, with the composers
    // when there are any.
    const std::string composers = library::join_list(s.composers);
    theme::hover_text(composers.empty() ? s.title : fmt::format("{} \u2014 {}", s.title, composers));
  }
  if (r.clicked) da::set_action(action, act::OpenScore{s.id});
  ImGui::PopID();
}

// The Rooms face: the search field, then the rooms found online as cards.
void Hub::rooms(const api::RoomLibrary* found, bool signed_in, const std::set<std::string>& live) {
  // Applies to the search row only. It is popped before the first early return, so no path leaves
  // it on ImGui's style stack.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 8});
  const theme::Response search = theme::library_field_with_icon_bidi(
      "##room_search", ui.room_query, theme::library_hint("Search your rooms online\u2026"), theme::icon_lens, 280);
  l.room_search = search.rect;
  // Each change of the text asks for a new search, and the same text also filters the cards
  // already held, further down.
  if (search.changed) da::set_action(action, act::SearchRooms{ui.room_query});
  ImGui::SameLine(0, 12);
  // An empty item that keeps a place in the row for the dot, which is then painted about its
  // centre.
  ImGui::Dummy({8, 8});
  theme::paint_here({theme::CircleShape{last_item().center(), 3, theme::tokens().success, {}}});
  ImGui::SameLine();
  theme::label({"Online", 11, theme::tokens().text_muted});
  ImGui::PopStyleVar();
  theme::extra_gap(12);
  if (!found || !signed_in) {
    text("Sign in to see your rooms. They live on your account, so every device you sign in on shows the same ones.");
    return;
  }
  // An error does not end the face: cards already held are still drawn beneath the message.
  if (found->error) text(fmt::format("Could not reach your rooms: {}", *found->error));
  // Pointers into found->cards, which is not changed while they are in use.
  std::vector<const api::RoomCard*> shown;
  for (const auto& c : found->cards)
    if (start_page::room_card_matches(c, ui.room_query)) shown.push_back(&c);
  if (shown.empty()) {
    // Loading is tested first, so an empty list is not called a failed search or an empty account
    // while an answer is still awaited.
    if (found->loading)
      text("Searching your rooms\u2026");
    else if (!trimmed(ui.room_query).empty())
      text("No rooms match. Rooms are searched by title, code, composer, genre, tag, key and owner.");
    else
      text("No rooms yet. Share a score, or join a room with a code, and it appears here.");
    return;
  }
  const float avail = ImGui::GetContentRegionAvail().x;
  const int columns = library::room_columns(avail);
  // The gaps come off before the division: 800 points in 3 columns give (800 - 24) / 3, about
  // 258.7 each. columns must be at least 1, as it divides here and in the remainder below.
  const float width = (avail - static_cast<float>(columns - 1) * 12) / static_cast<float>(columns);
  const theme::Tokens t = theme::tokens();
  for (std::size_t i = 0; i < shown.size() && i < 10; ++i) {
    const api::RoomCard& c = *shown[i];
    // With 3 columns the cards 0, 3, 6 and 9 start a row and the others continue one.
    if (i % static_cast<std::size_t>(columns) != 0) ImGui::SameLine(0, 12);
    ImGui::PushID(c.room_code.c_str());
    // Declared outside the drawing callbacks because the pill's rectangle is set inside them and
    // needed afterwards to interpret the click.
    theme::Rect info;
    theme::Response card;
    start_page::in_column(width, [&] {
      card = start_page::room_card(c.room_code, [&] {
        ImGui::Dummy({std::max(ImGui::GetContentRegionAvail().x, 40.0f), 148});
        const theme::Rect art = last_item();
        // Kept in a local for the whole callback, since paint_preview is given a pointer into it,
        // or null when there is no picture.
        const std::optional<library::Thumbnail> page = room_picture(c);
        start_page::paint_preview(art, c, live.count(c.room_code) > 0, page ? &*page : nullptr);
        l.room_pages.emplace_back(c.room_code, page ? page->texture : 0);
        l.texts.push_back(start_page::room_heading(c));
        ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
        // The foot row: whose room it is, and the Info pill at its right end.
        const std::string whose = library::room_whose(c);
        start_page::foot_label(whose, c.hosted ? t.accent : t.text_muted, 48);
        l.texts.push_back(whose);
        ImGui::SameLine(0, 0);
        const float pill_width = theme::measure_text("Info", 11).x + 16;
        const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
        // Puts the pill at the right end, or directly after the owner's label when that leaves too
        // little room.
        ImGui::SetCursorScreenPos(
            {std::max(right - pill_width, ImGui::GetCursorScreenPos().x), ImGui::GetCursorScreenPos().y + 1});
        info = pill("Info");
      });
    });
    if (card.hovered) theme::hover_text(c.hosted ? "Your room. Click to walk in." : "Click to walk in.");
    if (card.clicked) {
      const ImVec2 at = ImGui::GetIO().MousePos;
      // The card takes the click for its whole area, so the pointer decides what was meant: within
      // the pill the room's inspector opens, elsewhere the room is entered. The width test rules
      // out a rectangle that was never filled in.
      if (info.width() > 0 && at.x >= info.min.x && at.x < info.max.x && at.y >= info.min.y && at.y < info.max.y)
        ui.room_inspector = library::RoomInspectorState::new_(c);
      else
        da::set_action(action, act::WalkIntoRoom{c.room_code});
    }
    l.room_open.emplace_back(c.room_code, card.rect);
    l.room_info.emplace_back(c.room_code, info);
    ImGui::PopID();
  }
  // The total counts the rooms that match the search, not all the cards received.
  if (shown.size() > 10) text(fmt::format("Showing {} of {} rooms. Search to find the rest.", 10, shown.size()));
}

}  // namespace client::library_window
