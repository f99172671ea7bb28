// The score library's window content: the header with the import and export buttons, the
// confirmations, the search and category chips, and the body that chooses the face (recent,
// library, rooms) and opens the two inspectors; the faces and inspectors are drawn by the files
// library_hub_parts.hpp names. It draws from the library's records and the screens' state and
// hands back at most one action; the application's state is not seen here.
#include "client/src/app/library_hub_parts.hpp"
#include "client/src/app/library_window_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/library/thumbnails.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"

namespace client::app::library_window {

namespace {

namespace lib = shared::library;
namespace da = document_actions;
namespace act = document_actions::action;
using library::LibraryCategory;

}  // namespace

// Reads ImGui's record of the last submitted item, in screen coordinates. Call it straight after
// the widget it should describe, since a further item would replace that record.
theme::Rect last_item() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

// Edits a copy of the string in a fixed buffer. The string is written back only when ImGui reports
// an edit, so merely drawing the field never changes it.
void text_field(const char* id, const char* hint, std::string& value, float width) {
  char buf[512] = {};
  // std::string::copy adds no terminator. The zeroed buffer and the limit of 511 bytes leave a
  // zero at the end.
  value.copy(buf, sizeof buf - 1);
  ImGui::SetNextItemWidth(width);
  if (ImGui::InputTextWithHint(id, hint, buf, sizeof buf)) value = buf;
}

// Strips spaces, tabs and line ends from both ends and returns a new string. For two spaces,
// "Bach" and one more space, first is 2 and the last kept index is 5, so 5 - 2 + 1 = 4 characters
// remain.
std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  // A blank or empty string has no first character to keep. Without this return, substr would be
  // called with npos and throw.
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}

// Expects an opaque colour. A translucent one already has its channels scaled by its alpha, and
// they would be scaled a second time here.
theme::Color32 with_alpha(theme::Color32 c, std::uint8_t alpha) {
  // The palette stores premultiplied colours; opaque ones are their own unmultiplied form.
  return theme::from_unmultiplied(c.r, c.g, c.b, alpha);
}

// Draws `content` over a rounded frame whose size is that of what it drew plus the margins.
void framed(theme::Color32 fill, theme::Color32 outline, float radius, theme::Vec2 margin,
            const std::function<void()>& content) {
  // The frame's size is known only after the content is drawn, yet the frame must lie behind it.
  // So the content goes into channel 1 first, the frame into channel 0 afterwards, and the merge
  // puts channel 0 underneath.
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // ImGui does not support nested splits of one draw list, so the content must not split this
  // window's list itself, which also rules out a framed() inside a framed() in the same window.
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos({start.x + margin.x, start.y + margin.y});
  // The group turns whatever the content drew into one item, so the rectangle read after EndGroup
  // covers all of it and not just its last widget.
  ImGui::BeginGroup();
  content();
  ImGui::EndGroup();
  const ImVec2 end = ImGui::GetItemRectMax();
  // The frame reaches at least the right edge of the window's content region, and further if the
  // content is wider. With content ending at 300, a margin of 12 and a region ending at 500, the
  // right side is 500.
  const float right = std::max(end.x + margin.x, ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x);
  dl->ChannelsSetCurrent(0);
  theme::paint(dl, theme::RectShape{{{start.x, start.y}, {right, end.y + margin.y}}, radius, fill, {1, outline}});
  dl->ChannelsMerge();
  // The content may have left the cursor anywhere. It is put back at the left edge below the
  // frame, and the empty item makes ImGui count the frame's bottom margin in the window's content
  // size.
  ImGui::SetCursorScreenPos({start.x, end.y + margin.y});
  ImGui::Dummy({0, 0});
}

theme::ChipStyle danger_chip_style(theme::AppTheme t) {
  using theme::rgb;
  // There is no default case, so a compiler that checks switches over enums can report a theme
  // added without a choice here. SonataGold and Spruce break out and share the colours returned
  // after the switch.
  switch (t) {
    case theme::AppTheme::DarkRosewood:
      return {rgb(0x14, 0x11, 0x10), rgb(0xd6, 0x6a, 0x54), rgb(0x2e, 0x27, 0x21), 14};
    case theme::AppTheme::IvoryWhite: return {rgb(0xff, 0xff, 0xff), rgb(0xc0, 0x32, 0x22), rgb(0xd2, 0xd2, 0xd7), 14};
    case theme::AppTheme::Nocturn: return {rgb(0xf8, 0xfb, 0xff), rgb(0xcc, 0x34, 0x34), rgb(0xcc, 0xda, 0xea), 14};
    case theme::AppTheme::SonataGold:
    case theme::AppTheme::Spruce: break;
  }
  return {rgb(0xfa, 0xf5, 0xed), rgb(0xb8, 0x2e, 0x1e), rgb(0xd8, 0xc8, 0xb0), 14};
}

// The first page of a score at this width, once the thumbnail thread has made it.
std::optional<library::Thumbnail> Hub::picture(const lib::ScoreRecord& s, std::uint16_t width) const {
  // The cache pointer may be null, which gives the same empty result as a picture that is not
  // ready. Callers need to handle only the one case.
  return thumbs ? thumbs->thumbnail_at(s, width) : std::nullopt;
}
// The room's score, when the library holds it: the first score whose digest the room names.
std::optional<library::Thumbnail> Hub::room_picture(const api::RoomCard& c) const {
  // An empty digest counts as no digest. Otherwise it would match the first score whose own hash
  // is empty.
  if (!c.info.score_sha256 || c.info.score_sha256->empty()) return std::nullopt;
  // The first match decides. If its picture is not there yet, the result is empty and later scores
  // with the same digest are not tried.
  for (const auto& s : m.scores)
    if (s.sha256_hash == *c.info.score_sha256) return picture(s, 720);
  return std::nullopt;
}

// Keeps the next item on this line when it fits in the window, else starts a new line.
void Hub::flow(const std::string& label) {
  // Call this between two items: it measures from the right edge of the item just drawn and
  // affects the placement of the next one.
  const ImGuiStyle& style = ImGui::GetStyle();
  // ImGui shows nothing from "##" on, so only the part before it is measured: "Cards##layout"
  // counts as "Cards". Without a "##", find gives npos and substr takes the whole label.
  const std::size_t hidden = label.find("##");
  const float width = ImGui::CalcTextSize(label.substr(0, hidden).c_str()).x + style.FramePadding.x * 2.0f;
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  // With the last item ending at 400, a spacing of 8 and a width of 90, the next item would end at
  // 498, so it stays on the line if the right edge is 500 and wraps if it is 490.
  if (ImGui::GetItemRectMax().x + style.ItemSpacing.x + width <= right) ImGui::SameLine();
}
bool Hub::button(const std::string& label, theme::Rect* where, bool enabled) {
  ImGui::BeginDisabled(!enabled);
  const bool pressed = ImGui::Button(label.c_str());
  ImGui::EndDisabled();
  // EndDisabled submits no item, so the last item is still the button. The rectangle is reported
  // for a disabled button too.
  if (where) *where = last_item();
  return pressed && enabled;
}
bool Hub::chip(const std::string& label, bool selected, theme::Rect* where) {
  // The push and the pop both depend on `selected`, a copy that cannot change in between, so the
  // style stack stays balanced. Callers change the selection only after this returns.
  if (selected) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
  const bool pressed = ImGui::Button(label.c_str());
  if (selected) ImGui::PopStyleColor();
  if (where) *where = last_item();
  return pressed;
}
void Hub::text(std::string line) {
  // The line is passed as an argument and not as the format, so a percent sign in a score's title
  // is printed as it is.
  ImGui::TextWrapped("%s", line.c_str());
  // The line is moved into the layout's list of shown texts only after it has been drawn, because
  // the move may leave it empty.
  l.texts.push_back(std::move(line));
}

// The hub's three faces; a click on the Rooms face asks the server for the rooms again.
void Hub::faces() {
  using library::HubView;
  // The three names are measured as one label, so the row of chips is placed as a whole and not
  // broken after its first chip.
  flow("Recent  Library  Rooms");
  if (chip("Recent##face", ui.view == HubView::Recent, &l.face_recent)) ui.view = HubView::Recent;
  ImGui::SameLine();
  if (chip("Library##face", ui.view == HubView::Library, &l.face_library)) ui.view = HubView::Library;
  ImGui::SameLine();
  // The chip is the first operand, so it is drawn whichever face is showing. The second test
  // limits the search to a change from another face: a click on Rooms while it is already shown
  // sends nothing.
  if (chip("Rooms##face", ui.view == HubView::Rooms, &l.face_rooms) && ui.view != HubView::Rooms) {
    ui.view = HubView::Rooms;
    da::set_action(action, act::SearchRooms{ui.room_query});
  }
  // This still refers to the Rooms chip, the last item drawn.
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip(
        "Your rooms, searched online. A score search never looks here, and a room search never looks at your "
        "scores.");
}

void Hub::header(std::uint64_t indexing) {
  text("Score library");
  ImGui::SameLine();
  text(library::library_summary(m, indexing));
  faces();
  // The Recent and Rooms faces end here. The import, export and sync buttons, the library switcher
  // and the banner belong to the Library face alone.
  if (ui.view != library::HubView::Library) return;
  if (button("+ Add Score", &l.add_scores)) da::set_action(action, act::AddFiles{});
  // flow() has to be given the same text as the button after it, or the width it tests is not the
  // width that gets drawn.
  flow("forScore Import");
  if (button("forScore Import", &l.forscore_import)) da::set_action(action, act::ImportForscore{});
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Import a forScore .4sc, .4ss, .4sb or CSV index (Cmd/Ctrl+Shift+I)");
  flow("Open PDF\u2026");
  if (button("Open PDF\u2026", &l.open_pdf)) da::set_action(action, act::OpenFile{});
  flow("Export Library\u2026");
  if (button("Export Library\u2026", &l.export_library)) da::set_action(action, act::ExportLibrary{});
  flow("Import Library\u2026");
  if (button("Import Library\u2026", &l.import_library)) da::set_action(action, act::ImportLibrary{});
  flow("Sync");
  if (button("Sync", &l.sync)) da::set_action(action, act::ResyncAll{});
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Look in your tracked folders for new, moved and annotated scores now");
  flow("Reset Sample Scores\u2026");
  // This only raises a flag. strips() runs after the header, so the question appears in the same
  // frame, and the action is set there once it is confirmed.
  if (button("Reset Sample Scores\u2026", &l.reset_samples)) ui.confirm_reset = true;
  switcher();
  if (ui.picking_room_score) room_banner();
}

// While a score is being chosen for a new room.
void Hub::room_banner() {
  const theme::Tokens t = theme::tokens();
  ImGui::Dummy({0, 8});
  framed(t.accent_wash, t.accent, 10, {16, 8}, [&] {
    // The empty item reserves a 20 by 20 square in the line, and its rectangle is where the icon
    // is painted.
    ImGui::Dummy({20, 20});
    theme::paint_icon(theme::icon_music_room, last_item(), t.accent);
    ImGui::SameLine();
    theme::label({"Pick a score to host a room", 13.5f, t.text, theme::Family::Proportional, false, true});
    // theme::label does not go through text(), so the line is added to the recorded texts by hand.
    l.texts.emplace_back("Pick a score to host a room");
    // A frameless Cancel after the words.
    ImGui::SameLine(0, 16);
    const theme::Response cancel =
        theme::add({{"Cancel", 14, t.text_muted}, theme::kTransparent, theme::kTransparent, 0});
    l.cancel_room_pick = cancel.rect;
    if (cancel.clicked) da::set_action(action, act::CancelHostPick{});
  });
}

// A chip of the two confirmation strips, in the danger colours of the theme.
bool Hub::danger_chip(const std::string& label, theme::Rect* where) {
  const theme::Response r = theme::add(theme::chip(label, danger_chip_style(theme::active_theme())));
  if (where) *where = r.rect;
  return r.clicked;
}
void Hub::strip(const std::function<void()>& content) {
  const theme::Tokens t = theme::tokens();
  ImGui::Dummy({0, 8});
  // The alphas are out of 255: 24 gives a wash of about 9 percent for the fill, 160 about 63
  // percent for the outline.
  framed(with_alpha(t.danger, 24), with_alpha(t.danger, 160), 6, {12, 8}, content);
}

// The libraries to show: every score, or one named library; and the form that makes one.
void Hub::switcher() {
  const std::string shown = library::library_label(m, ui.filter.library_id);
  flow(shown + "    ");
  ImGui::SetNextItemWidth(140);
  if (ImGui::BeginCombo("##library_switcher", shown.c_str())) {
    ImGui::TextDisabled("Libraries");
    for (const auto& def : m.libraries) {
      // The id scope keeps two libraries with the same name apart for ImGui, which otherwise
      // derives a row's identity from its label.
      ImGui::PushID(def.id.c_str());
      // A filter without a library id stands for the library with id "default", so that row is
      // marked when nothing is set.
      if (ImGui::Selectable(def.name.c_str(), ui.filter.library_id.value_or("default") == def.id)) {
        // Choosing the default library clears the filter and does not store its id, which keeps a
        // single form for that state.
        if (def.id == "default")
          ui.filter.library_id.reset();
        else
          ui.filter.library_id = def.id;
      }
      ImGui::PopID();
    }
    if (ImGui::Selectable("New library\u2026")) ui.new_library_open = true;
    ImGui::EndCombo();
  }
  if (!ui.new_library_open) return;
  text_field("##new_library", "Library name", ui.new_library_name, 160);
  l.new_library_name = last_item();
  ImGui::SameLine();
  // The button is drawn first and the name tested second, so a click with a blank name does
  // nothing and leaves the form open.
  if (button("Create##library", &l.create_library) && !trimmed(ui.new_library_name).empty()) {
    // std::exchange hands the typed name to the action and empties the field in one step.
    da::set_action(action, act::CreateLibrary{std::exchange(ui.new_library_name, std::string())});
    ui.new_library_open = false;
  }
  ImGui::SameLine();
  if (button("Cancel##library", &l.cancel_library)) {
    ui.new_library_open = false;
    ui.new_library_name.clear();
  }
}

void Hub::strips() {
  // The score may have left the library while the question was open. Dropping the request here
  // guarantees that the lookup below finds a score, so `s` can be used without a null test.
  if (ui.pending_delete && !m.score(*ui.pending_delete)) ui.pending_delete.reset();
  if (ui.pending_delete) {
    const lib::ScoreRecord* s = m.score(*ui.pending_delete);
    strip([&] {
      text(fmt::format("Remove \u201c{}\u201d from library? Annotations and local files on disk will not be deleted.",
                       s->title));
      if (danger_chip("Confirm Delete", &l.confirm_delete)) {
        // The id is read before reset() empties the optional that holds it.
        da::set_action(action, act::RemoveScore{*ui.pending_delete});
        ui.pending_delete.reset();
      }
      ImGui::SameLine();
      if (button("Cancel##delete", &l.cancel_delete)) ui.pending_delete.reset();
    });
  }
  // The two questions are independent and can show together. The "##delete" and "##reset" suffixes
  // keep their Cancel buttons distinct.
  if (ui.confirm_reset) {
    strip([&] {
      text(
          "Reset the three sample scores? Their markings go back to how they shipped; your own scores are not "
          "touched.");
      if (danger_chip("Reset Sample Scores", &l.confirm_reset)) {
        da::set_action(action, act::ResetSamples{});
        ui.confirm_reset = false;
      }
      ImGui::SameLine();
      if (button("Cancel##reset", &l.cancel_reset)) ui.confirm_reset = false;
    });
  }
}

void Hub::search_and_categories() {
  char buf[512] = {};
  ui.filter.search_text.copy(buf, sizeof buf - 1);
  ImGui::SetNextItemWidth(280);
  if (ImGui::InputTextWithHint("##library_search", "Search scores, bookmarks, setlists\u2026", buf, sizeof buf))
    ui.filter.search_text = buf;
  l.search = last_item();
  // The chips and kCategories are parallel lists: index i must mean the same category in both, and
  // there may be no more chips than categories.
  const auto chips = library::category_chips(m, ui.filter.library_id);
  l.categories.clear();
  for (std::size_t i = 0; i < chips.size(); ++i) {
    flow(chips[i]);
    theme::Rect where;
    if (chip(chips[i] + "##category", ui.category == library::kCategories[i], &where))
      ui.set_category(m, library::kCategories[i]);
    // Rectangles are added in chip order, so index i here also belongs to kCategories[i].
    l.categories.push_back(where);
  }
  // While a search is active, the scope chips take the place of the filters, the sorting and the
  // layout choice.
  if (library::has_search(ui)) {
    text("Search in");
    // The scopes and their names are matched by index. A new scope needs an entry in both arrays
    // and a higher loop limit.
    const lib::SearchScope scopes[] = {lib::SearchScope::All, lib::SearchScope::Scores, lib::SearchScope::Bookmarks,
                                       lib::SearchScope::Setlists};
    const char* names[] = {"All", "Scores", "Bookmarks", "Setlists"};
    for (std::size_t i = 0; i < 4; ++i) {
      ImGui::SameLine();
      if (chip(fmt::format("{}##scope", names[i]), ui.search_scope == scopes[i])) ui.search_scope = scopes[i];
    }
    return;
  }
  // These two categories show no score list, so there is nothing to filter, sort or lay out.
  if (ui.category == LibraryCategory::Setlists || ui.category == LibraryCategory::Bookmarks) return;
  filter_row();
  ImGui::SameLine();
  ImGui::SetNextItemWidth(180);
  if (ImGui::BeginCombo("Sort", library::sort_label(ui.sort).c_str())) {
    for (const auto& s : library::offered_sorts())
      if (ImGui::Selectable(library::sort_label(s).c_str(), s == ui.sort)) ui.sort = s;
    ImGui::EndCombo();
  }
  flow("Cards  Table");
  if (chip("Cards##layout", ui.layout == library::ScoreLayout::Cards, &l.layout_cards))
    ui.layout = library::ScoreLayout::Cards;
  ImGui::SameLine();
  if (chip("Table##layout", ui.layout == library::ScoreLayout::Table, &l.layout_table))
    ui.layout = library::ScoreLayout::Table;
}

void Hub::filter_row() {
  // Shared by rating and difficulty. An empty optional means no restriction and is shown with the
  // `any` text.
  auto number_combo = [](const char* label, std::optional<std::uint8_t>& value, const char* any,
                         const std::function<std::string(int)>& name) {
    ImGui::SetNextItemWidth(120);
    const std::string shown = value ? name(*value) : any;
    if (ImGui::BeginCombo(label, shown.c_str())) {
      if (ImGui::Selectable(any, !value)) value.reset();
      // An empty optional equals no number, so without a filter only the `any` row is marked.
      for (int v = 1; v <= 5; ++v)
        if (ImGui::Selectable(name(v).c_str(), value == v)) value = static_cast<std::uint8_t>(v);
      ImGui::EndCombo();
    }
  };
  // The rating is a minimum: 3 reads "3+ stars", while 5, with nothing above it, reads "5 stars".
  number_combo("Rating##library_min_rating", ui.filter.min_rating, "Any rating",
               [](int v) { return v == 5 ? std::string("5 stars") : fmt::format("{}+ stars", v); });
  ImGui::SameLine();
  ImGui::SetNextItemWidth(120);
  if (ImGui::BeginCombo("Key##library_key", ui.filter.key.value_or("Any key").c_str())) {
    if (ImGui::Selectable("Any key", !ui.filter.key)) ui.filter.key.reset();
    const auto& keys = library::key_names();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // The headings depend on the order of key_names(): indices 0 to 11 come under the major
      // heading, 12 and up under the minor one.
      if (i == 0) ImGui::TextDisabled("Major keys");
      if (i == 12) ImGui::TextDisabled("Minor keys");
      if (ImGui::Selectable(keys[i].c_str(), ui.filter.key == keys[i])) ui.filter.key = keys[i];
    }
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  number_combo("Difficulty##library_difficulty", ui.filter.difficulty, "Any",
               [](int v) { return fmt::format("{} of 5", v); });
}

void Hub::facets() {
  const auto f = lib::LibraryQueryEngine::facet_counts(m.scores, ui.filter.library_id);
  // The names and the filter field they set are chosen as a pair, with composers as the starting
  // choice. Both pointers must be switched together, or a click on a genre would filter by
  // composer.
  const std::vector<std::pair<std::string, std::uint64_t>>* list = &f.composers;
  std::optional<std::string>* field = &ui.filter.composer;
  if (ui.category == LibraryCategory::Genres) list = &f.genres, field = &ui.filter.genre;
  if (ui.category == LibraryCategory::Tags) list = &f.tags, field = &ui.filter.tag;
  if (list->empty()) {
    text("Nothing here yet. Scores you add are sorted in automatically.");
    return;
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto& [name, count] = (*list)[i];
    // The first star follows the pointer and the second opens the optional, which is tested for a
    // value beforehand.
    const bool on = *field && **field == name;
    const std::string label = ui.category == LibraryCategory::Tags ? fmt::format("#{} ({})", name, count)
                                                                   : fmt::format("{} ({})", name, count);
    if (i > 0) flow(label);
    // The index in the hidden part gives each chip its own ImGui id even if two labels read alike.
    if (chip(fmt::format("{}##facet{}", label, i), on)) {
      // A click on the lit chip clears the filter; a click on another replaces it, so at most one
      // name per facet is active.
      if (on)
        field->reset();
      else
        *field = name;
    }
  }
}

void Hub::body(const api::RoomLibrary* found, bool signed_in, const std::set<std::string>& live) {
  if (ui.view == library::HubView::Recent) {
    recent();
    return;
  }
  if (ui.view == library::HubView::Rooms) {
    rooms(found, signed_in, live);
    return;
  }
  search_and_categories();
  ImGui::Separator();
  // A search overrides the category: matching scores come first, then the bookmarks and setlists
  // found.
  if (library::has_search(ui)) {
    score_rows(library::listed_scores(m, ui));
    other_hits();
    return;
  }
  // For composers, genres and tags the chips run before the scores are listed, so a click on a
  // chip already narrows the list in the same frame.
  switch (ui.category) {
    case LibraryCategory::AllScores: score_rows(library::listed_scores(m, ui)); break;
    case LibraryCategory::Folders: folders(); break;
    case LibraryCategory::Composers:
    case LibraryCategory::Genres:
    case LibraryCategory::Tags:
      facets();
      score_rows(library::listed_scores(m, ui));
      break;
    case LibraryCategory::Setlists: setlists(); break;
    case LibraryCategory::Bookmarks: bookmarks(); break;
  }
}

std::optional<da::LibraryAction> render_library(const lib::UserLibraryManifest& manifest, library::LibraryUiState& ui,
                                                std::uint64_t indexing, LibraryWindowLayout& layout,
                                                const RoomsOnline& rooms) {
  // Starts each frame with an empty layout, so no rectangle or text of a widget that is no longer
  // drawn remains from the frame before.
  layout = {};
  // The hub holds references to the manifest, the state and the layout and lives only for this
  // call. Its action starts empty.
  Hub hub{manifest, ui, layout, std::nullopt, rooms.thumbnails, rooms.recent_rooms};
  hub.header(indexing);
  hub.strips();
  ImGui::Separator();
  // Gives the reference parameter something to bind to when no set of live rooms is supplied.
  static const std::set<std::string> kNoneLive;
  hub.body(rooms.library, rooms.signed_in, rooms.live ? *rooms.live : kNoneLive);
  // Tested after the body, so an inspector the body opens is drawn in this frame. An answer from
  // an inspector replaces one already held; no answer leaves it alone.
  if (ui.inspector) {
    take_answer(hub.action, render_inspector(manifest, ui, layout));
  } else {
    layout.inspector = {};
  }
  if (ui.room_inspector) {
    take_answer(hub.action, render_room_inspector(ui, layout));
  } else {
    layout.room_inspector = {};
  }
  return moved_answer(hub.action);
}

}  // namespace client::app::library_window
