// The top of the score library window: the header row with the hub's three faces, the library's
// actions and the library switcher, laid out from the right end; and, on the Library face, the
// search field with the category chips, the search-scope row, the filter row and the facet chips.
// The lists its dropdowns offer are built here too, for the inspectors to share.
#include "base/src/platform_words.hpp"
#include "client/src/library_window/library_window_hub_draw.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/library_window/library_window_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/bidi/bidi.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"

namespace client::library_window {

namespace {

namespace lib = shared::library;
namespace da = document_actions;
namespace act = document_actions::action;
using library::HubView;
using library::LibraryCategory;

// The switcher's row that opens the new-library form: no library id starts with a NUL.
const std::string kNewLibrary = std::string(1, '\0') + "new";

// An item of the header row laid out from the right: its size and how it draws.
struct RowItem {
  // Both sizes are fixed before the item is drawn, because placing from the right subtracts the
  // width first. They must match what draw puts on screen, or the gaps and the vertical centring
  // drift.
  float width, height;
  std::function<bool()> draw;  // false: nothing more of the row is drawn this frame
};

// Draws the items from the right end of [left, right], the first item rightmost, `gaps[i]` before
// item i, each centred on a row 34 points high from `top`; an item that does not fit starts a
// further row below, again from the right end. Returns the bottom of the last row.
float right_to_left(float left, float right, float top, const std::vector<RowItem>& items,
                    const std::vector<float>& gaps) {
  // For example, with left 0, right 300, widths 100, 150 and 80 and gaps of 8, the first item
  // starts at 200 and the second at 42. The third would start at -46, so it goes to the next row
  // at 220, and the result is top + 76.
  float x = right;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The entry gaps[0] is never read, since the first item touches the right end; it is there to
    // keep both vectors on the same index.
    if (i > 0) x -= gaps[i];
    // The test x < right stops an item wider than the whole row from starting a new row when it
    // already stands at the right end.
    if (x - items[i].width < left && x < right) {
      x = right;
      top += 34 + 8;
    }
    x -= items[i].width;
    // An item wider than the row is held at left and runs over the right end instead. A 27-point
    // button in the 34-point row sits 3.5 points below its top.
    ImGui::SetCursorScreenPos({std::max(x, left), top + (34 - items[i].height) / 2});
    // After a break the remaining items are neither drawn nor recorded in the layout, but the
    // bottom of the row reached so far is still returned.
    if (!items[i].draw()) break;
  }
  return top + 34;
}

// These two widths are worked out before the button or chip exists, for right_to_left and
// flow_width. The font size and the added padding have to agree with those the theme's widgets
// use.
float compact_width(std::string_view label) { return theme::measure_text(label, 12).x + 24; }
float chip_width(std::string_view label) { return theme::measure_text(label, 13).x + 20; }

}  // namespace

std::vector<theme::DropdownItem<std::optional<std::string>>> key_items(std::string_view any) {
  using Item = theme::DropdownItem<std::optional<std::string>>;
  std::vector<Item> out{Item::Choice(std::string(any), std::nullopt), Item::Header("Major keys")};
  const auto& keys = library::key_names();
  // The names are sorted under the two headers by their ending alone, so a name that ends in
  // neither word would not be offered.
  for (const auto& k : keys)
    if (k.ends_with("major")) out.push_back(Item::Choice(k, k));
  out.push_back(Item::Header("Minor keys"));
  for (const auto& k : keys)
    if (k.ends_with("minor")) out.push_back(Item::Choice(k, k));
  return out;
}

std::vector<theme::DropdownItem<std::optional<std::string>>> key_choices(std::string_view any,
                                                                       const std::optional<std::string>& key) {
  auto items = key_items(any);
  // A key read from an imported file that is none of the 24 stays shown, and choosable.
  const auto& names = library::key_names();
  // Position 1 is just after the "any" entry and before the "Major keys" header. A key such as "D
  // dorian" therefore appears second in the list, while no key, or one of the known names, leaves
  // the list as it is.
  if (key && std::find(names.begin(), names.end(), *key) == names.end())
    items.insert(items.begin() + 1, theme::DropdownItem<std::optional<std::string>>::Choice(*key, *key));
  return items;
}

bool key_dropdown(const char* salt, std::optional<std::string>& key, std::string_view any, float width) {
  // This list is built anew on each call because its extra entry depends on the key currently set.
  const auto items = key_choices(any, key);
  return theme::dropdown(salt, std::optional<std::string_view>("Key"), key, items, width);
}

std::vector<theme::DropdownItem<std::optional<std::uint8_t>>> rating_items() {
  using Item = theme::DropdownItem<std::optional<std::uint8_t>>;
  std::vector<Item> out{Item::Choice("Any rating", std::nullopt)};
  // Nothing lies above five, so the last label drops the plus: 4 gives "4+ stars" and 5 gives "5
  // stars". The fmt library prints a std::uint8_t as a number, not as a character.
  for (std::uint8_t n = 1; n <= 5; ++n)
    out.push_back(Item::Choice(n == 5 ? std::string("5 stars") : fmt::format("{}+ stars", n), n));
  return out;
}

std::vector<theme::DropdownItem<std::optional<std::uint8_t>>> difficulty_items() {
  using Item = theme::DropdownItem<std::optional<std::uint8_t>>;
  std::vector<Item> out{Item::Choice("Any", std::nullopt)};
  for (std::uint8_t n = 1; n <= 5; ++n) out.push_back(Item::Choice(fmt::format("{} of 5", n), n));
  return out;
}

std::vector<theme::DropdownItem<lib::LibrarySort>> sort_items() {
  std::vector<theme::DropdownItem<lib::LibrarySort>> out;
  for (const auto& s : library::offered_sorts())
    out.push_back(theme::DropdownItem<lib::LibrarySort>::Choice(library::sort_label(s), s));
  return out;
}

std::vector<theme::DropdownItem<std::string>> library_items(const lib::UserLibraryManifest& m) {
  using Item = theme::DropdownItem<std::string>;
  std::vector<Item> out{Item::Header("Libraries")};
  // The reshaped name is for display; the value stays the plain id, which switcher compares and
  // stores in the filter.
  for (const auto& def : m.libraries) out.push_back(Item::Choice(bidi::bidi_reshape(def.name), def.id));
  out.push_back(Item::Choice("New library\u2026", kNewLibrary));
  return out;
}

std::vector<theme::DropdownItem<std::optional<std::string>>> folder_items(const lib::UserLibraryManifest& m) {
  using Item = theme::DropdownItem<std::optional<std::string>>;
  std::vector<Item> out{Item::Choice("No folder", std::nullopt)};
  // The label is reshaped for display while the value keeps the path exactly as the manifest holds
  // it.
  for (const auto& path : m.virtual_folders) out.push_back(Item::Choice(bidi::bidi_reshape(path), path));
  return out;
}

std::vector<theme::DropdownItem<da::LibraryAction>> transfer_items() {
  using Item = theme::DropdownItem<da::LibraryAction>;
  // Each row carries the whole action it stands for, so the header can hand the chosen value on
  // without a mapping. The reset row is the exception further up: render_library turns it into the
  // confirmation strip.
  return {Item::Header("PDF"),
          Item::Choice("Open PDF\u2026", act::OpenFile{}),
          Item::Header("Tessaline library (.tspak)"),
          Item::Choice("Export Library\u2026", act::ExportLibrary{}),
          Item::Choice("Import Library\u2026", act::ImportLibrary{}),
          Item::Header("Starter scores"),
          Item::Choice("Reset Sample Scores\u2026", act::AskResetSamples{})};
}

// A chip of the theme under an id of its own, so that the label may be any text.
bool Hub::chip(const std::string& label, bool selected, theme::Rect* where) {
  // The id is hashed from the same word for every chip, so it is unique only through the id stack.
  // Callers must push an id of their own around each call, or two chips would share clicks and
  // hover.
  const theme::Response r = theme::toggle_chip_with_id(ImGui::GetID("chip"), label, selected);
  if (where) *where = r.rect;
  return r.clicked;
}

// The eyebrow and summary are drawn at once, while the right half is first collected as sizes and
// closures. Its total width must be known before the first item is placed, so nothing of it is
// drawn until right_to_left runs.
void Hub::header(std::uint64_t indexing) {
  const theme::Tokens t = theme::tokens();
  const float left = ImGui::GetCursorScreenPos().x;
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  const float top = ImGui::GetCursorScreenPos().y;
  theme::section_eyebrow("Score library");
  l.texts.emplace_back("Score library");
  ImGui::SameLine(0, 12);
  // Beside the eyebrow, centred in the eyebrow's 18-point row as well.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (18 - 12) / 2.0f);
  const std::string summary = library::library_summary(m, indexing, ui.instruments);
  theme::label({summary, 12, t.text_muted});
  l.texts.push_back(summary);
  const float summary_end = ImGui::GetItemRectMax().x;

  std::vector<RowItem> items;
  std::vector<float> gaps;
  // All items go through here so that items and gaps stay the same length. The first one added
  // ends up rightmost.
  auto add = [&](float width, float height, float gap, std::function<bool()> draw) {
    items.push_back({width, height, std::move(draw)});
    gaps.push_back(gap);
  };
  auto face = [&](const char* id, const char* name, HubView v, theme::Rect& where) {
    // The closure runs after face has returned, so id, name and v are copied. The rectangle is a
    // field of the layout, which outlives the row, and may be held by reference.
    add(chip_width(name), 34, 8, [&, id, name, v] {
      ImGui::PushID(id);
      const bool clicked = chip(name, ui.view == v, &where);
      ImGui::PopID();
      if (v == HubView::Rooms && ImGui::IsItemHovered())
        theme::hover_text(
            "Your rooms, searched online. A score search never looks here, and a room search never looks at your "
            "scores.");
      // A click on the face already shown does nothing, so clicking Rooms again does not send
      // another search.
      if (!clicked || ui.view == v) return true;
      ui.view = v;
      if (v == HubView::Rooms) da::set_action(action, act::SearchRooms{ui.room_query});
      // Choosing Recent ends the row here, before the Library buttons collected for the old face.
      // Choosing Rooms goes on, so that the two other faces are still drawn, and the "+ Add Score"
      // item then ends the row.
      return v != HubView::Recent;
    });
  };
  // Added from right to left, the faces read Recent, Library, Rooms on screen.
  face("face_rooms", "Rooms", HubView::Rooms, l.face_rooms);
  face("face_library", "Library", HubView::Library, l.face_library);
  face("face_recent", "Recent", HubView::Recent, l.face_recent);
  // The items are chosen by the view as it was before this frame's clicks, so a switch to Library
  // shows its buttons from the next frame.
  if (ui.view == HubView::Library) {
    add(compact_width("+ Add Score"), 27, 12, [&] {
      if (ui.view != HubView::Library) return false;  // a face chip was clicked this frame
      const theme::Response r = theme::secondary_compact("+ Add Score");
      l.add_scores = r.rect;
      if (r.clicked) da::set_action(action, act::AddFiles{});
      return true;
    });
    add(compact_width("forScore Import"), 27, 8, [&] {
      theme::Response r = theme::secondary_compact("forScore Import");
      r.fancy_tooltip("Import a forScore .4sc, .4ss, .4sb or CSV index (" TESSALINE_COMMAND_KEY "+Shift+I)");
      l.forscore_import = r.rect;
      if (r.clicked) da::set_action(action, act::ImportForscore{});
      return true;
    });
    const auto transfer = transfer_items();
    // The list is copied into the closure because this block's local is gone by the time
    // right_to_left draws. The minimum of 120 is given to both the measuring and the drawing call,
    // so the reserved width fits.
    add(theme::trigger_width(std::nullopt, "Import / Export", 120), 34, 8, [&, transfer] {
      // The current value is an action that no row carries, so no row matches it as the present
      // choice.
      const auto chosen = theme::dropdown_menu<da::LibraryAction>("library_transfer", std::nullopt,
                                                                  "Import / Export", act::OpenScore{}, transfer, 120);
      l.transfer = last_item();
      l.transfer_rows = theme::dropdown_rows(l.transfer, transfer);
      if (chosen) action = *chosen;
      return true;
    });
    add(compact_width("Sync"), 27, 8, [&] {
      theme::Response r = theme::secondary_compact("Sync");
      r.fancy_tooltip("Look in your tracked folders for new, moved and annotated scores now");
      l.sync = r.rect;
      if (r.clicked) da::set_action(action, act::ResyncAll{});
      return true;
    });
    const std::string shown = bidi::bidi_reshape(library::library_label(m, ui.filter.library_id));
    // The label is copied for the same reason as the transfer list: it ends with this block,
    // before the row is drawn.
    add(theme::trigger_width(std::nullopt, shown, 140), 34, 8, [&, shown] { return switcher(shown); });
    // On screen the form reads name field, Create, Cancel, to the left of the switcher. Opening it
    // from the switcher takes effect in the next frame, since this frame's items are already
    // collected.
    if (ui.new_library_open) {
      add(compact_width("Cancel"), 27, 8, [&] {
        const theme::Response r = theme::secondary_compact("Cancel");
        l.cancel_library = r.rect;
        if (r.clicked) {
          ui.new_library_open = false;
          ui.new_library_name.clear();
        }
        return true;
      });
      add(compact_width("Create"), 27, 8, [&] {
        const theme::Response r = theme::primary_small("Create");
        l.create_library = r.rect;
        // A name that is empty or all blanks is ignored and the form stays open. The exchange
        // moves the name into the action and empties the field in one step, ready for the next
        // use.
        if (r.clicked && !trimmed(ui.new_library_name).empty()) {
          da::set_action(action, act::CreateLibrary{std::exchange(ui.new_library_name, std::string())});
          ui.new_library_open = false;
        }
        return true;
      });
      add(160, 28, 8, [&] {
        theme::sized_field(theme::serif_font(12.5f), theme::FieldEditor{"##new_library", ui.new_library_name, "Library name"}, theme::style_library_fields, 160, 28, 8);
        l.new_library_name = last_item();
        return true;
      });
    }
  }
  // This sum must follow the same rule as right_to_left, with no gap before the first item. If the
  // summary ends at 400 and the total is 500, the row needs 912 points: it stays beside the
  // summary when right is 920 and moves below when right is 900.
  float total = 0;
  for (std::size_t i = 0; i < items.size(); ++i) total += items[i].width + (i > 0 ? gaps[i] : 0);
  // When the row cannot hold both halves, the right half takes a line of its own.
  const bool own_line = summary_end + 12 + total > right;
  // The last item here is still the summary label, because nothing has been drawn since. Drawing
  // anything between the two would move the row.
  const float row_top = own_line ? ImGui::GetItemRectMax().y + 8 : top;
  const float bottom = right_to_left(own_line ? left : summary_end + 12, right, row_top, items, gaps);
  // The items were placed at positions of their own, so the cursor is brought back to the left
  // edge below the last row. The empty Dummy makes ImGui count that position in the window's
  // content.
  ImGui::SetCursorScreenPos({left, bottom});
  ImGui::Dummy({0, 0});
  if (ui.picking_room_score && ui.view == HubView::Library) room_banner();
}

// The libraries to show: every score, or one named library; and the row that opens the form.
bool Hub::switcher(const std::string& shown) {
  const auto items = library_items(m);
  // The id "default" stands for no library filter in both directions: an unset filter shows as
  // "default", and choosing "default" clears the filter.
  const std::string current = ui.filter.library_id.value_or("default");
  const auto chosen =
      theme::dropdown_menu<std::string>("library_switcher", std::nullopt, shown, current, items, 140);
  l.switcher = last_item();
  l.switcher_rows = theme::dropdown_rows(l.switcher, items);
  if (!chosen) return true;
  // The marker is tested first so that it opens the form and never reaches the filter as if it
  // were a library id.
  if (*chosen == kNewLibrary)
    ui.new_library_open = true;
  else if (*chosen == "default")
    ui.filter.library_id.reset();
  else
    ui.filter.library_id = *chosen;
  return true;
}

void Hub::search_and_categories() {
  const theme::Tokens t = theme::tokens();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 8});
  // The field leaves room at its left for the magnifier it draws there.
  theme::library_field_with_icon_bidi("##library_search", ui.filter.search_text,
                                      theme::library_hint("Search scores, bookmarks, setlists\u2026"), theme::icon_lens,
                                      280);
  l.search = last_item();
  ImGui::SameLine(0, 12);
  // The labels and library::kCategories run in parallel: label i belongs to category i, and the
  // rectangles recorded below keep the same order.
  const auto& chips = ui.view_cache.chips(m, ui.filter.library_id, ui.instruments);
  l.categories.clear();
  for (std::size_t i = 0; i < chips.size(); ++i) {
    if (i > 0) flow_width(chip_width(chips[i]));
    theme::Rect where;
    ImGui::PushID(static_cast<int>(i));
    if (chip(chips[i], ui.category == library::kCategories[i], &where)) ui.set_category(m, library::kCategories[i]);
    ImGui::PopID();
    l.categories.push_back(where);
  }
  ImGui::PopStyleVar();
  if (library::has_search(ui)) {
    // The spacing ImGui adds after an item completes the gap: with an ItemSpacing of 4 the Dummy
    // is 4 high, and the two make 8.
    ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 8});
    const float row_top = ImGui::GetCursorScreenPos().y;
    // The words are drawn lower to centre them in the 34-point row; text 14 points high starts 10
    // points down. The Dummy then covers the same width from the row's top, so that the chips
    // placed after it on the line align with the row and not with the lowered words.
    ImGui::SetCursorScreenPos(
        {ImGui::GetCursorScreenPos().x, row_top + (34 - theme::measure_text("Search in", 12).y) / 2});
    theme::label({"Search in", 12, t.text_muted});
    ImGui::SetCursorScreenPos({ImGui::GetItemRectMin().x, row_top});
    ImGui::Dummy({ImGui::GetItemRectSize().x, 34});
    // The scopes and names are paired by index, and the loop's count of 4 has to change along with
    // them.
    const lib::SearchScope scopes[] = {lib::SearchScope::All, lib::SearchScope::Scores, lib::SearchScope::Bookmarks,
                                       lib::SearchScope::Setlists};
    const char* names[] = {"All", "Scores", "Bookmarks", "Setlists"};
    l.scopes.clear();
    for (std::size_t i = 0; i < 4; ++i) {
      flow_width(chip_width(names[i]));
      // Starting at 100 keeps these ids apart from the category chips, which are numbered from 0
      // in the same window.
      ImGui::PushID(static_cast<int>(100 + i));
      theme::Rect where;
      if (chip(names[i], ui.search_scope == scopes[i], &where)) ui.search_scope = scopes[i];
      ImGui::PopID();
      l.scopes.push_back(where);
    }
    ImGui::PopStyleVar();
    // The filter row is left out where the search covers no scores. While a search is on, the
    // scope decides this and the category does not. Both style pushes are already popped, so
    // returning here leaves the style stack balanced.
    if (ui.search_scope == lib::SearchScope::Bookmarks || ui.search_scope == lib::SearchScope::Setlists) return;
  } else if (ui.category == LibraryCategory::Setlists || ui.category == LibraryCategory::Bookmarks) {
    return;
  }
  ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
  filter_row();
}

void Hub::filter_row() {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 8});
  // These three lists depend on neither the library nor the state, so they are built once, at the
  // first draw, and kept.
  static const auto ratings = rating_items();
  static const auto difficulties = difficulty_items();
  static const auto sorts = sort_items();
  // The dropdowns write straight into the state. The body draws its rows after this call, so it
  // reads the choice just made.
  theme::dropdown("library_min_rating", std::optional<std::string_view>("Rating"),
                  ui.filter.min_rating, ratings, 0);
  l.filter_rating = last_item();
  ImGui::SameLine();
  key_dropdown("library_key", ui.filter.key, "Any key");
  l.filter_key = last_item();
  flow_width(160);
  theme::dropdown("library_difficulty", std::optional<std::string_view>("Difficulty"),
                  ui.filter.difficulty, difficulties, 0);
  l.filter_difficulty = last_item();
  // The 180 is the room kept for the sort dropdown and the 12 widens the gap before it from 8 to
  // 20. With the spacing flow_width adds, an item ending at 600 needs a right edge of at least
  // 800.
  flow_width(12 + 180);
  if (ImGui::GetCursorScreenPos().x > ImGui::GetWindowPos().x + ImGui::GetStyle().WindowPadding.x + 1)
    ImGui::SameLine(0, 8 + 12);
  theme::dropdown("library_sort", std::optional<std::string_view>("Sort"), ui.sort, sorts, 0);
  l.filter_sort = last_item();
  l.sort_rows = theme::dropdown_rows(l.filter_sort, sorts);
  // Both chips are measured as one block, with the 8 between them, so they wrap together and the
  // plain SameLine between them needs no test.
  flow_width(chip_width("Cards") + 8 + chip_width("Table"));
  // The named level keeps the ids 0 and 1 below from meeting those of the category chips.
  ImGui::PushID("layout");
  ImGui::PushID(0);
  if (chip("Cards", ui.layout == library::ScoreLayout::Cards, &l.layout_cards)) ui.layout = library::ScoreLayout::Cards;
  ImGui::PopID();
  ImGui::SameLine();
  ImGui::PushID(1);
  if (chip("Table", ui.layout == library::ScoreLayout::Table, &l.layout_table)) ui.layout = library::ScoreLayout::Table;
  ImGui::PopID();
  ImGui::PopID();
  ImGui::PopStyleVar();
}

void Hub::facets() {
  const auto& f = ui.view_cache.facets(m, ui.filter.library_id);
  // The list and the field must be switched together, or a click would put a genre or tag into the
  // composer filter. Composers is the default pair, and the body calls this for the three facet
  // categories alone.
  const std::vector<std::pair<std::string, std::uint64_t>>* list = &f.composers;
  std::optional<std::string>* field = &ui.filter.composer;
  if (ui.category == LibraryCategory::Genres) list = &f.genres, field = &ui.filter.genre;
  if (ui.category == LibraryCategory::Tags) list = &f.tags, field = &ui.filter.tag;
  // This return comes before the style push, so no pop is owed on the way out.
  if (list->empty()) {
    empty_note("Nothing here yet. Scores you add are sorted in automatically.");
    return;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 8});
  l.facets.clear();
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto& [name, count] = (*list)[i];
    // Clicking a chip that is on clears the filter, and clicking another replaces the value, so
    // each field holds at most one name.
    const bool on = *field && **field == name;
    // The count and the tag's # belong to the label alone: a tag "etude" with 12 scores shows as
    // "#etude (12)", while the filter and l.facets keep the plain "etude".
    const std::string label = bidi::bidi_reshape(ui.category == LibraryCategory::Tags
                                                     ? fmt::format("#{} ({})", name, count)
                                                     : fmt::format("{} ({})", name, count));
    if (i > 0) flow_width(chip_width(label));
    ImGui::PushID(static_cast<int>(i));
    theme::Rect where;
    if (chip(label, on, &where)) {
      if (on)
        field->reset();
      else
        *field = name;
    }
    ImGui::PopID();
    l.facets.emplace_back(name, where);
    l.texts.push_back(label);
  }
  ImGui::PopStyleVar();
}

}  // namespace client::library_window
