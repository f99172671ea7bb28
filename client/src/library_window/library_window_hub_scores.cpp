// The score library window's scores: the score cards with their pictures, stars and pills, the
// score's menu, the table, and the score list that lays them out.
#include "base/src/platform_words.hpp"
#include "client/src/library_window/library_window_hub_draw.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/library_window/library_window_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/archives/forscore_text.hpp"
#include "client/src/bidi/bidi.hpp"
#include "client/src/library/pictures.hpp"
#include "client/src/library/stars.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/theme/item.hpp"

namespace client::library_window {

namespace {

namespace lib = shared::library;
namespace da = document_actions;
namespace act = document_actions::action;

}  // namespace

// The read-only rating: five stars of the given size in an area of their own.
void Hub::stars(std::uint8_t rating, float size) {
  ImGui::Dummy({library::stars_width(size), size});
  const theme::Rect r = last_item();
  theme::paint_here(library::stars_shapes(r.min, rating, size, theme::tokens()));
}

// A small pill: the label in the accent colour at 11 points, lit under the pointer. It senses
// nothing itself: the card tests the pointer against the rectangle it returns.
theme::Rect Hub::pill(std::string_view label) {
  const theme::Tokens t = theme::tokens();
  const theme::Vec2 size = theme::measure_text(label, 11);
  ImGui::Dummy({size.x + 16, 20});
  const theme::Rect r = last_item();
  const bool hot = ImGui::IsMouseHoveringRect({r.min.x, r.min.y}, {r.max.x, r.max.y});
  theme::paint_here({theme::RectShape{r, 10, hot ? with_alpha(t.accent, 40) : theme::kTransparent, {1, t.accent}}});
  theme::draw_text_anchored(ImGui::GetWindowDrawList(), r.center(), {0.5f, 0.5f}, label, 11, t.accent);
  return r;
}

// One score as a card in a grained well: the page picture, the title and composers, the stars
// and facts, the first four tags and, at the bottom right, the pills. A click opens the score,
// or does what the pill under the pointer says; a secondary click opens the score's menu.
void Hub::card(const lib::ScoreRecord& s, float width) {
  const theme::Tokens t = theme::tokens();
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::BeginChild("card", {width, kCardHeight}, false,
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleVar();
  const bool can_copy = ui.can_copy_to_room && !s.missing, split = ui.offers_split(s);
  theme::Rect page, info, copy, split_pill;
  const theme::Response r = theme::well_row_grained(std::tuple{"library_card", s.id}, true, [&] {
    const float top = ImGui::GetCursorScreenPos().y;
    ImGui::Dummy({48, 64});
    page = last_item();
    l.card_pages.emplace_back(s.id, library::paint_page(page, picture(s, 240), theme::rgb(255, 255, 255), t));
    ImGui::SameLine(0, 8);
    ImGui::BeginGroup();
    const float avail = std::max(40.0f, ImGui::GetContentRegionAvail().x);
    auto measure = [](float size) { return [size](std::string_view x) { return theme::measure_text(x, size).x; }; };
    const std::string title = start_page::elide_to_width(bidi::bidi_reshape(s.title), avail, measure(14));
    theme::label({title, 14, s.missing ? t.text_muted : t.text_strong, theme::Family::Proportional, false, true});
    l.texts.push_back(title);
    std::string composers = library::join_list(s.composers);
    if (composers.empty()) composers = "Unknown composer";
    const std::string by = start_page::elide_to_width(composers, avail, measure(12));
    theme::label({by, 12, t.text});
    l.texts.push_back(by);
    ImGui::EndGroup();
    ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
    stars(s.rating, 11);
    if (const std::string facts = library::score_facts(s); !facts.empty()) {
      ImGui::SameLine(0, 8);
      theme::label({facts, 11, t.text_muted});
      l.texts.push_back(facts);
    }
    // The pills from the right edge leftwards, at the bottom of the card's content; the first four
    // tags share their line at the left, cut to the room the pills leave.
    const bool pip = s.confidence == lib::MetadataConfidence::High || s.confidence == lib::MetadataConfidence::Inferred;
    auto pill_width = [](std::string_view x) { return theme::measure_text(x, 11).x + 16; };
    float row = pill_width("Info") + (can_copy ? pill_width("Copy to Room") + 8 : 0) +
                (split ? pill_width("Split by Instrument") + 8 : 0) + (pip ? 16 + 8 : 0);
    const float bottom = top + kCardContent - 20;
    if (ImGui::GetCursorScreenPos().y < bottom) ImGui::SetCursorScreenPos({ImGui::GetCursorScreenPos().x, bottom});
    const float line = ImGui::GetCursorScreenPos().y;
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    if (!s.tags.empty()) {
      std::string tags;
      for (std::size_t i = 0; i < s.tags.size() && i < 4; ++i) tags += (i ? " #" : "#") + s.tags[i];
      tags = start_page::elide_to_width(tags, std::max(40.0f, ImGui::GetContentRegionAvail().x - row - 8), measure(11));
      ImGui::SetCursorScreenPos({ImGui::GetCursorScreenPos().x, line + (20 - theme::measure_text(tags, 11).y) / 2});
      theme::label({tags, 11, t.accent});
      l.texts.push_back(tags);
      ImGui::SameLine(0, 8);
    }
    ImGui::SetCursorScreenPos({std::max(right - row, ImGui::GetCursorScreenPos().x), line});
    bool first = true;
    auto next = [&] {
      if (!first) ImGui::SameLine(0, 8);
      first = false;
    };
    if (pip) {
      next();
      ImGui::Dummy({16, 20});
      const theme::Rect cell = last_item();
      theme::paint_here(library::paint_star(true, with_alpha(t.accent, 200), cell.center().x, cell.center().y, 5));
      if (ImGui::IsItemHovered()) theme::hover_text("Auto-detected from the file and catalog");
    }
    if (split) next(), split_pill = pill("Split by Instrument");
    if (can_copy) next(), copy = pill("Copy to Room");
    next();
    info = pill("Info");
  }).response;
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (r.clicked) {
    const ImVec2 m = ImGui::GetIO().MousePos;
    auto inside = [&](const theme::Rect& x) {
      return x.width() > 0 && m.x >= x.min.x && m.x < x.max.x && m.y >= x.min.y && m.y < x.max.y;
    };
    if (inside(info))
      ui.inspector = library::InspectorState::new_(s);
    else if (inside(copy))
      da::set_action(action, act::CopyToRoom{s.id});
    else if (inside(split_pill))
      da::set_action(action, act::OpenAndSplit{s.id});
    else
      da::set_action(action, act::OpenScore{s.id});
  }
  l.open.emplace_back(s.id, page);
  l.details.emplace_back(s.id, info);
  if (can_copy) l.copy_to_room.emplace_back(s.id, copy);
  if (split) l.split.emplace_back(s.id, split_pill);
  // A secondary click anywhere on the card opens the score's menu at the pointer.
  if (ImGui::BeginPopupContextWindow("score_menu", ImGuiPopupFlags_MouseButtonRight)) {
    score_menu(s);
    ImGui::EndPopup();
  }
  ImGui::EndChild();
  l.cards.emplace_back(s.id, last_item());
}

// The score's menu, the card's context menu: each entry closes the menu when chosen. Escape
// closes it, and so does a turn of the wheel: the list would scroll away under a menu that stays.
void Hub::score_menu(const lib::ScoreRecord& s) {
  const ImGuiIO& io = ImGui::GetIO();
  if (frame::escape_beside_board() || io.MouseWheel != 0 || io.MouseWheelH != 0) {
    ImGui::CloseCurrentPopup();
    return;
  }
  theme::menu_style();
  auto entry = [&](const std::string& label) {
    const theme::Response r = theme::add_menu_item({.label = label});
    l.score_menu.emplace_back(label, r.rect);
    if (r.clicked) ImGui::CloseCurrentPopup();
    return r.clicked;
  };
  if (entry("Open score")) da::set_action(action, act::OpenScore{s.id});
  if (entry("Info\u2026")) ui.inspector = library::InspectorState::new_(s);
  if (ui.can_copy_to_room && !s.missing && entry("Copy to Room")) da::set_action(action, act::CopyToRoom{s.id});
  if (!m.setlists.empty()) {
    // Where the submenu's row stands: the menu's width, one row high.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    l.score_menu.emplace_back("Add to setlist",
                              theme::Rect{{at.x, at.y}, {at.x + ImGui::GetContentRegionAvail().x, at.y + 28}});
    theme::submenu("Add to setlist", [&] {
      for (const lib::SetlistRecord& list : m.setlists) {
        ImGui::PushID(list.id.c_str());
        const theme::Response row = theme::add_menu_item({.label = bidi::bidi_reshape(list.name)});
        ImGui::PopID();
        l.menu_setlists.emplace_back(list.id, row.rect);
        if (row.clicked) {
          da::set_action(action, act::AddToSetlist{list.id, s.id});
          ImGui::CloseCurrentPopup();  // the score's menu closes with its submenu
        }
      }
    });
  }
  if (entry(TESSALINE_SHOW_IN_FILE_MANAGER)) da::set_action(action, act::Reveal{s.file_path});
  if (entry("Export to forScore (CSV)\u2026")) da::set_action(action, act::ExportScoreCsv{s.id});
  theme::menu_separator();
  if (entry("Remove from library\u2026")) ui.pending_delete = s.id;
  theme::pop_menu_style();
}

// The scores as a striped table: title, composer, key, rating, difficulty, time, actions.
void Hub::table(const std::vector<const lib::ScoreRecord*>& list) {
  const ImGuiTableFlags flags =
      ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoSavedSettings;
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {8, 4});
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {16, 8});
  if (!ImGui::BeginTable("library_score_table", 7, flags)) {
    ImGui::PopStyleVar(2);
    return;
  }
  const theme::Tokens t = theme::tokens();
  for (const char* h : {"Title", "Composer", "Key", "Rating", "Diff.", "Time", ""}) {
    ImGui::TableNextColumn();
    theme::label({h, 11, t.text_muted});
    l.texts.emplace_back(h);
  }
  auto measure = [](std::string_view x) { return theme::measure_text(x, 13).x; };
  auto cell = [&](const std::string& text) { theme::label({bidi::bidi_reshape(text), 12, t.text}); };
  for (std::size_t row = 0; row < list.size(); ++row) {
    const lib::ScoreRecord* s = list[row];
    ImGui::PushID(s->id.c_str());
    l.listed.push_back(s->id);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    const float row_top = ImGui::GetCursorScreenPos().y - 4;
    float row_bottom = row_top;
    // The title is drawn beside an id of its own: a title may hold anything.
    const std::string title = bidi::bidi_reshape(start_page::elide_to_width(s->title, 260, measure));
    const theme::Response r = theme::allocate_item(ImGui::GetID("title"), theme::measure_text(title, 13));
    theme::draw_text(ImGui::GetWindowDrawList(), r.rect.min, title, 13, r.hovered ? t.text_strong : t.text);
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (r.clicked) da::set_action(action, act::OpenScore{s->id});
    l.table_titles.emplace_back(s->id, r.rect);
    l.texts.push_back(title);
    ImGui::TableNextColumn();
    cell(library::join_list(s->composers));
    ImGui::TableNextColumn();
    cell(s->key_signature.value_or(""));
    ImGui::TableNextColumn();
    stars(s->rating, 10);
    ImGui::TableNextColumn();
    cell(s->difficulty ? fmt::format("{}", s->difficulty) : std::string());
    ImGui::TableNextColumn();
    cell(s->duration_seconds ? archives::format_duration(*s->duration_seconds) : std::string());
    ImGui::TableNextColumn();
    const theme::Response info = theme::toggle_chip("Info", false);
    if (info.clicked) ui.inspector = library::InspectorState::new_(*s);
    l.details.emplace_back(s->id, info.rect);
    if (ui.can_copy_to_room && !s->missing) {
      ImGui::SameLine();
      const theme::Response copy = theme::toggle_chip("Copy to Room", false);
      if (copy.clicked) da::set_action(action, act::CopyToRoom{s->id});
      l.copy_to_room.emplace_back(s->id, copy.rect);
    }
    if (ui.offers_split(*s)) {
      ImGui::SameLine();
      const theme::Response split = theme::toggle_chip("Split by Instrument", false);
      if (split.clicked) da::set_action(action, act::OpenAndSplit{s->id});
      l.split.emplace_back(s->id, split.rect);
    }
    row_bottom = std::max(row_bottom, ImGui::GetItemRectMax().y + 4);
    // A secondary click anywhere on the row opens the score's menu, as on a card.
    const ImGuiTable* table = ImGui::GetCurrentTable();
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) &&
        ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup) && pointer.y >= row_top &&
        pointer.y < row_bottom && pointer.x >= table->WorkRect.Min.x && pointer.x < table->WorkRect.Max.x)
      ImGui::OpenPopup("score_menu");
    if (ImGui::BeginPopup("score_menu")) {
      score_menu(*s);
      ImGui::EndPopup();
    }
    ImGui::PopID();
  }
  ImGui::EndTable();
  ImGui::PopStyleVar(2);
}

// The score list: cards in one to four columns, or the table; the first `shown_limit` (at
// least 48) and a button for more.
void Hub::score_rows(const std::vector<const lib::ScoreRecord*>& scores) {
  l.listed.clear();
  if (scores.empty()) {
    empty_note(m.scores.empty() ? "Your library is empty. Add scores, link a folder, or open a PDF: every score you "
                                  "open is kept here."
                                : "No scores match. Clear the search or a filter to see more.");
    return;
  }
  const std::size_t limit = std::max<std::size_t>(ui.shown_limit, 48);
  const std::size_t shown = std::min(limit, scores.size());
  const std::vector<const lib::ScoreRecord*> list(scores.begin(), scores.begin() + static_cast<std::ptrdiff_t>(shown));
  if (ui.layout == library::ScoreLayout::Table) {
    table(list);
  } else {
    const float avail = ImGui::GetContentRegionAvail().x;
    const int columns = library::card_columns(avail);
    const float width = (avail - static_cast<float>(columns - 1) * 12) / static_cast<float>(columns);
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i % static_cast<std::size_t>(columns) != 0) ImGui::SameLine(0, 12);
      ImGui::PushID(list[i]->id.c_str());
      l.listed.push_back(list[i]->id);
      card(*list[i], width);
      ImGui::PopID();
    }
  }
  if (shown < scores.size()) {
    ImGui::Dummy({0, 12 - ImGui::GetStyle().ItemSpacing.y});
    const theme::Response more = theme::secondary_compact(fmt::format("Show more ({} of {})", shown, scores.size()));
    l.show_more = more.rect;
    l.texts.push_back(fmt::format("Show more ({} of {})", shown, scores.size()));
    if (more.clicked) ui.shown_limit = shown + 48;
  }
}

}  // namespace client::library_window
