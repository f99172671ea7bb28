// The score library's window content: the header with the import and export buttons, the
// confirmations, the search and category chips, the faces (recent, library, rooms), and the two
// inspectors. It draws from the library's records and the screens' state and hands back at most
// one action; the application's state is not seen here.
#include "client/src/app/library_window_view.hpp"
#include "client/src/app/library_window_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <functional>

#include "client/src/archives/forscore_text.hpp"
#include "client/src/bidi/bidi.hpp"
#include "client/src/library/pictures.hpp"
#include "client/src/library/stars.hpp"
#include "client/src/library/thumbnails.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/start_page/room_art.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/ui/widgets/controls.hpp"
#include "client/src/ui/widgets/dropdown.hpp"
#include "shared/src/library/folder_tree.hpp"
#include "shared/src/library/identity.hpp"

namespace client::app::library_window {

namespace lib = shared::library;

theme::Rect last_item() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

void text_field(const char* id, const char* hint, std::string& value, float width) {
  char buf[512] = {};
  value.copy(buf, sizeof buf - 1);
  ImGui::SetNextItemWidth(width);
  if (ImGui::InputTextWithHint(id, hint, buf, sizeof buf)) value = buf;
}

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}

theme::Color32 with_alpha(theme::Color32 c, std::uint8_t alpha) {
  // The palette stores premultiplied colours; opaque ones are their own unmultiplied form.
  return theme::from_unmultiplied(c.r, c.g, c.b, alpha);
}

namespace {

namespace da = document_actions;
namespace act = document_actions::action;
namespace fa = library::forscore_action;
namespace fp = library::forscore_phase;
namespace fs = std::filesystem;
using library::LibraryCategory;

// Draws `content` over a rounded frame whose size is that of what it drew plus the margins.
void framed(theme::Color32 fill, theme::Color32 outline, float radius, theme::Vec2 margin,
            const std::function<void()>& content) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos({start.x + margin.x, start.y + margin.y});
  ImGui::BeginGroup();
  content();
  ImGui::EndGroup();
  const ImVec2 end = ImGui::GetItemRectMax();
  const float right = std::max(end.x + margin.x, ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x);
  dl->ChannelsSetCurrent(0);
  theme::paint(dl, theme::RectShape{{{start.x, start.y}, {right, end.y + margin.y}}, radius, fill, {1, outline}});
  dl->ChannelsMerge();
  ImGui::SetCursorScreenPos({start.x, end.y + margin.y});
  ImGui::Dummy({0, 0});
}

// A list of names edited as removable chips ("Bach  ×", "#jazz  ×" for tags), an entry field
// with its Add button, and the facet's names that hold what is typed as suggestion chips. True
// when the list changed this frame.
bool token_list(std::string_view noun, std::vector<std::string>& list, std::string& input,
                const std::vector<std::pair<std::string, std::uint64_t>>* facet, bool tags, LibraryWindowLayout& l) {
  const theme::Tokens t = theme::tokens();
  ImGui::PushID(noun.data(), noun.data() + noun.size());
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 8});
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  bool first = true;
  // Keeps the next item of this width on the row when it fits.
  auto place = [&](float width) {
    if (!first && ImGui::GetItemRectMax().x + 8 + width <= right) ImGui::SameLine(0, 8);
    first = false;
  };
  auto chip = [&](const std::string& label, const theme::ChipStyle& style, bool strong) {
    theme::ButtonSpec b = theme::chip(bidi::bidi_reshape(label), style);
    b.label.strong = strong;
    b.min_size.y = 28;
    b.padding = {10, 4};
    place(theme::measure_text(b.label.text, 13).x + 2 * b.padding.x);
    return theme::add(b);
  };
  bool changed = false;
  std::optional<std::size_t> drop;
  for (std::size_t i = 0; i < list.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const std::string label = (tags ? "#" : "") + list[i] + "  \u00d7";
    theme::Response r = chip(label, {t.accent, t.on_accent, t.accent_bright, 13}, true);
    r.compact_tooltip("Remove");
    l.tokens.emplace_back(fmt::format("{}:{}", noun, list[i]), r.rect);
    if (r.clicked) drop = i;
    ImGui::PopID();
  }
  if (drop) {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(*drop));
    changed = true;
  }
  place(150);
  // The theme's library field, 150 by 28 points, in the serif face.
  const std::string hint = fmt::format("Add {}\u2026", noun);
  const theme::Response field = theme::sized_field("inspector_input", input, hint, 12.5f, theme::Family::Serif,
                                                   theme::style_library_fields, 150, 28, 8);
  const bool enter = field.submitted;
  l.token_fields.emplace_back(std::string(noun), field.rect);
  place(theme::measure_text("Add", 12).x + 24);
  const bool add = theme::secondary_compact("Add").clicked;
  l.token_add.emplace_back(std::string(noun), last_item());
  if ((enter || add) && !trimmed(input).empty()) changed |= library::push_value(list, input, tags);
  if (facet) {
    const std::vector<std::string> offered = library::token_suggestions(*facet, list, input);
    if (!offered.empty()) {
      first = true;
      place(0);
      ImGui::TextDisabled("Suggestions");
      const theme::ChipStyle quiet{theme::active_theme() == theme::AppTheme::DarkRosewood ? theme::rgb(0x14, 0x11, 0x10)
                                                                                           : t.surface,
                                   t.text_muted, t.border, 13};
      for (const std::string& name : offered) {
        ImGui::PushID(name.c_str());
        const theme::Response r = chip(name, quiet, false);
        l.token_suggestions.emplace_back(fmt::format("{}:{}", noun, name), r.rect);
        if (r.clicked) {
          input = name;
          changed |= library::push_value(list, input, tags);
        }
        ImGui::PopID();
      }
    }
  }
  ImGui::PopStyleVar();
  ImGui::PopID();
  return changed;
}

}  // namespace

theme::ChipStyle danger_chip_style(theme::AppTheme t) {
  using theme::rgb;
  switch (t) {
    case theme::AppTheme::DarkRosewood: return {rgb(0x14, 0x11, 0x10), rgb(0xd6, 0x6a, 0x54), rgb(0x2e, 0x27, 0x21), 14};
    case theme::AppTheme::IvoryWhite: return {rgb(0xff, 0xff, 0xff), rgb(0xc0, 0x32, 0x22), rgb(0xd2, 0xd2, 0xd7), 14};
    case theme::AppTheme::Nocturn: return {rgb(0xf8, 0xfb, 0xff), rgb(0xcc, 0x34, 0x34), rgb(0xcc, 0xda, 0xea), 14};
    case theme::AppTheme::SonataGold:
    case theme::AppTheme::Spruce: break;
  }
  return {rgb(0xfa, 0xf5, 0xed), rgb(0xb8, 0x2e, 0x1e), rgb(0xd8, 0xc8, 0xb0), 14};
}

namespace {

// ---- the library window ---------------------------------------------------------------------

constexpr float kRecentTileWidth = 143;
// A score card's content is at least 112 points high, in a well of 12-point margins.
constexpr float kCardContent = 112, kCardHeight = kCardContent + 24;

struct Hub {
  const lib::UserLibraryManifest& m;
  library::LibraryUiState& ui;
  LibraryWindowLayout& l;
  std::optional<da::LibraryAction> action;
  library::ThumbnailCache* thumbs = nullptr;
  std::function<void()> recent_rooms;

  // The first page of a score at this width, once the thumbnail thread has made it.
  std::optional<library::Thumbnail> picture(const lib::ScoreRecord& s, std::uint16_t width) const {
    return thumbs ? thumbs->thumbnail_at(s, width) : std::nullopt;
  }
  // The room's score, when the library holds it: the first score whose digest the room names.
  std::optional<library::Thumbnail> room_picture(const api::RoomCard& c) const {
    if (!c.info.score_sha256 || c.info.score_sha256->empty()) return std::nullopt;
    for (const auto& s : m.scores)
      if (s.sha256_hash == *c.info.score_sha256) return picture(s, 720);
    return std::nullopt;
  }

  // Keeps the next item on this line when it fits in the window, else starts a new line.
  static void flow(const std::string& label) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const std::size_t hidden = label.find("##");
    const float width = ImGui::CalcTextSize(label.substr(0, hidden).c_str()).x + style.FramePadding.x * 2.0f;
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    if (ImGui::GetItemRectMax().x + style.ItemSpacing.x + width <= right) ImGui::SameLine();
  }
  bool button(const std::string& label, theme::Rect* where = nullptr, bool enabled = true) {
    ImGui::BeginDisabled(!enabled);
    const bool pressed = ImGui::Button(label.c_str());
    ImGui::EndDisabled();
    if (where) *where = last_item();
    return pressed && enabled;
  }
  bool chip(const std::string& label, bool selected, theme::Rect* where = nullptr) {
    if (selected) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    const bool pressed = ImGui::Button(label.c_str());
    if (selected) ImGui::PopStyleColor();
    if (where) *where = last_item();
    return pressed;
  }
  void text(std::string line) {
    ImGui::TextWrapped("%s", line.c_str());
    l.texts.push_back(std::move(line));
  }

  // The hub's three faces; a click on the Rooms face asks the server for the rooms again.
  void faces() {
    using library::HubView;
    flow("Recent  Library  Rooms");
    if (chip("Recent##face", ui.view == HubView::Recent, &l.face_recent)) ui.view = HubView::Recent;
    ImGui::SameLine();
    if (chip("Library##face", ui.view == HubView::Library, &l.face_library)) ui.view = HubView::Library;
    ImGui::SameLine();
    if (chip("Rooms##face", ui.view == HubView::Rooms, &l.face_rooms) && ui.view != HubView::Rooms) {
      ui.view = HubView::Rooms;
      da::set_action(action, act::SearchRooms{ui.room_query});
    }
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip(
          "Your rooms, searched online. A score search never looks here, and a room search never looks at your "
          "scores.");
  }

  void header(std::uint64_t indexing) {
    text("Score library");
    ImGui::SameLine();
    text(library::library_summary(m, indexing));
    faces();
    if (ui.view != library::HubView::Library) return;
    if (button("+ Add Score", &l.add_scores)) da::set_action(action, act::AddFiles{});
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
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("Look in your tracked folders for new, moved and annotated scores now");
    flow("Reset Sample Scores\u2026");
    if (button("Reset Sample Scores\u2026", &l.reset_samples)) ui.confirm_reset = true;
    switcher();
    if (ui.picking_room_score) room_banner();
  }

  // While a score is being chosen for a new room.
  void room_banner() {
    const theme::Tokens t = theme::tokens();
    ImGui::Dummy({0, 8});
    framed(t.accent_wash, t.accent, 10, {16, 8}, [&] {
      ImGui::Dummy({20, 20});
      theme::paint_icon(theme::icon_music_room, last_item(), t.accent);
      ImGui::SameLine();
      theme::label({"Pick a score to host a room", 13.5f, t.text, theme::Family::Proportional, false, true});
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
  bool danger_chip(const std::string& label, theme::Rect* where) {
    const theme::Response r = theme::add(theme::chip(label, danger_chip_style(theme::active_theme())));
    if (where) *where = r.rect;
    return r.clicked;
  }
  void strip(const std::function<void()>& content) {
    const theme::Tokens t = theme::tokens();
    ImGui::Dummy({0, 8});
    framed(with_alpha(t.danger, 24), with_alpha(t.danger, 160), 6, {12, 8}, content);
  }

  // The libraries to show: every score, or one named library; and the form that makes one.
  void switcher() {
    const std::string shown = library::library_label(m, ui.filter.library_id);
    flow(shown + "    ");
    ImGui::SetNextItemWidth(140);
    if (ImGui::BeginCombo("##library_switcher", shown.c_str())) {
      ImGui::TextDisabled("Libraries");
      for (const auto& def : m.libraries) {
        ImGui::PushID(def.id.c_str());
        if (ImGui::Selectable(def.name.c_str(), ui.filter.library_id.value_or("default") == def.id)) {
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
    if (button("Create##library", &l.create_library) && !trimmed(ui.new_library_name).empty()) {
      da::set_action(action, act::CreateLibrary{std::exchange(ui.new_library_name, std::string())});
      ui.new_library_open = false;
    }
    ImGui::SameLine();
    if (button("Cancel##library", &l.cancel_library)) {
      ui.new_library_open = false;
      ui.new_library_name.clear();
    }
  }

  void strips() {
    if (ui.pending_delete && !m.score(*ui.pending_delete)) ui.pending_delete.reset();
    if (ui.pending_delete) {
      const lib::ScoreRecord* s = m.score(*ui.pending_delete);
      strip([&] {
        text(fmt::format("Remove \u201c{}\u201d from library? Annotations and local files on disk will not be deleted.",
                         s->title));
        if (danger_chip("Confirm Delete", &l.confirm_delete)) {
          da::set_action(action, act::RemoveScore{*ui.pending_delete});
          ui.pending_delete.reset();
        }
        ImGui::SameLine();
        if (button("Cancel##delete", &l.cancel_delete)) ui.pending_delete.reset();
      });
    }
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

  void search_and_categories() {
    char buf[512] = {};
    ui.filter.search_text.copy(buf, sizeof buf - 1);
    ImGui::SetNextItemWidth(280);
    if (ImGui::InputTextWithHint("##library_search", "Search scores, bookmarks, setlists\u2026", buf, sizeof buf))
      ui.filter.search_text = buf;
    l.search = last_item();
    const auto chips = library::category_chips(m, ui.filter.library_id);
    l.categories.clear();
    for (std::size_t i = 0; i < chips.size(); ++i) {
      flow(chips[i]);
      theme::Rect where;
      if (chip(chips[i] + "##category", ui.category == library::kCategories[i], &where))
        ui.set_category(m, library::kCategories[i]);
      l.categories.push_back(where);
    }
    if (library::has_search(ui)) {
      text("Search in");
      const lib::SearchScope scopes[] = {lib::SearchScope::All, lib::SearchScope::Scores, lib::SearchScope::Bookmarks,
                                         lib::SearchScope::Setlists};
      const char* names[] = {"All", "Scores", "Bookmarks", "Setlists"};
      for (std::size_t i = 0; i < 4; ++i) {
        ImGui::SameLine();
        if (chip(fmt::format("{}##scope", names[i]), ui.search_scope == scopes[i])) ui.search_scope = scopes[i];
      }
      return;
    }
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

  void filter_row() {
    auto number_combo = [](const char* label, std::optional<std::uint8_t>& value, const char* any,
                           const std::function<std::string(int)>& name) {
      ImGui::SetNextItemWidth(120);
      const std::string shown = value ? name(*value) : any;
      if (ImGui::BeginCombo(label, shown.c_str())) {
        if (ImGui::Selectable(any, !value)) value.reset();
        for (int v = 1; v <= 5; ++v)
          if (ImGui::Selectable(name(v).c_str(), value == v)) value = static_cast<std::uint8_t>(v);
        ImGui::EndCombo();
      }
    };
    number_combo("Rating##library_min_rating", ui.filter.min_rating, "Any rating",
                 [](int v) { return v == 5 ? std::string("5 stars") : fmt::format("{}+ stars", v); });
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120);
    if (ImGui::BeginCombo("Key##library_key", ui.filter.key.value_or("Any key").c_str())) {
      if (ImGui::Selectable("Any key", !ui.filter.key)) ui.filter.key.reset();
      const auto& keys = library::key_names();
      for (std::size_t i = 0; i < keys.size(); ++i) {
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

  void facets() {
    const auto f = lib::LibraryQueryEngine::facet_counts(m.scores, ui.filter.library_id);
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
      const bool on = *field && **field == name;
      const std::string label = ui.category == LibraryCategory::Tags ? fmt::format("#{} ({})", name, count)
                                                                     : fmt::format("{} ({})", name, count);
      if (i > 0) flow(label);
      if (chip(fmt::format("{}##facet{}", label, i), on)) {
        if (on)
          field->reset();
        else
          *field = name;
      }
    }
  }

  // The read-only rating: five stars of the given size in an area of their own.
  void stars(std::uint8_t rating, float size) {
    ImGui::Dummy({library::stars_width(size), size});
    const theme::Rect r = last_item();
    theme::paint_here(library::stars_shapes(r.min, rating, size, theme::tokens()));
  }

  // A small pill: the label in the accent colour at 11 points, lit under the pointer. It senses
  // nothing itself: the card tests the pointer against the rectangle it returns.
  theme::Rect pill(std::string_view label) {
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
  void card(const lib::ScoreRecord& s, float width) {
    const theme::Tokens t = theme::tokens();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::BeginChild("card", {width, kCardHeight}, false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar();
    const bool can_copy = ui.can_copy_to_room && !s.missing, split = ui.offers_split(s);
    theme::Rect page, info, copy, split_pill;
    const theme::Response r = theme::well_row_grained("library_card", true, [&] {
      const float top = ImGui::GetCursorScreenPos().y;
      ImGui::Dummy({48, 64});
      page = last_item();
      l.card_pages.emplace_back(s.id, library::paint_page(page, picture(s, 240), theme::rgb(255, 255, 255), t));
      ImGui::SameLine(0, 8);
      ImGui::BeginGroup();
      const float avail = std::max(40.0f, ImGui::GetContentRegionAvail().x);
      auto measure = [](float size) {
        return [size](std::string_view x) { return theme::measure_text(x, size).x; };
      };
      const std::string title = start_page::elide_to_width(bidi::bidi_reshape(s.title), avail, measure(14));
      theme::label({title, 14, s.missing ? t.text_muted : t.text_strong, theme::Family::Proportional, false, true});
      l.texts.push_back(title);
      std::string composers;
      for (const auto& c : s.composers) composers += (composers.empty() ? "" : ", ") + c;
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
      if (!s.tags.empty()) {
        std::string tags;
        for (std::size_t i = 0; i < s.tags.size() && i < 4; ++i) tags += (i ? " #" : "#") + s.tags[i];
        tags = start_page::elide_to_width(tags, std::max(40.0f, ImGui::GetContentRegionAvail().x), measure(11));
        theme::label({tags, 11, t.accent});
        l.texts.push_back(tags);
      }
      // The pills from the right edge leftwards, at the bottom of the card's content.
      const bool pip = s.confidence == lib::MetadataConfidence::High || s.confidence == lib::MetadataConfidence::Inferred;
      auto pill_width = [](std::string_view x) { return theme::measure_text(x, 11).x + 16; };
      float row = pill_width("Info") + (can_copy ? pill_width("Copy to Room") + 8 : 0) +
                  (split ? pill_width("Split by Instrument") + 8 : 0) + (pip ? 16 + 8 : 0);
      const float bottom = top + kCardContent - 20;
      if (ImGui::GetCursorScreenPos().y < bottom) ImGui::SetCursorScreenPos({ImGui::GetCursorScreenPos().x, bottom});
      const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
      ImGui::SetCursorScreenPos({std::max(right - row, ImGui::GetCursorScreenPos().x), ImGui::GetCursorScreenPos().y});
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
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Auto-detected from the file and catalog");
      }
      if (split) next(), split_pill = pill("Split by Instrument");
      if (can_copy) next(), copy = pill("Copy to Room");
      next();
      info = pill("Info");
    });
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

  // The score's menu, the card's context menu: each entry closes the menu when chosen.
  void score_menu(const lib::ScoreRecord& s) {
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
      const bool open = theme::begin_submenu("Add to setlist");
      l.score_menu.emplace_back("Add to setlist", last_item());
      if (open) {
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
        theme::end_submenu();
      }
    }
    if (entry("Reveal in Finder / File Explorer")) da::set_action(action, act::Reveal{s.file_path});
    if (entry("Export to forScore (CSV)\u2026")) da::set_action(action, act::ExportScoreCsv{s.id});
    theme::menu_separator();
    if (entry("Remove from library\u2026")) ui.pending_delete = s.id;
    theme::pop_menu_style();
  }

  // The scores as a striped table: title, composer, key, rating, difficulty, time, actions.
  void table(const std::vector<const lib::ScoreRecord*>& list) {
    const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoSavedSettings;
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {8, 4});
    if (!ImGui::BeginTable("library_score_table", 7, flags)) {
      ImGui::PopStyleVar();
      return;
    }
    for (const char* h : {"Title", "Composer", "Key", "Rating", "Diff.", "Time", ""}) {
      ImGui::TableNextColumn();
      ImGui::TextDisabled("%s", h);
      l.texts.emplace_back(h);
    }
    auto measure = [](std::string_view x) { return theme::measure_text(x, 13).x; };
    for (const lib::ScoreRecord* s : list) {
      ImGui::PushID(s->id.c_str());
      l.listed.push_back(s->id);
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      const std::string title = start_page::elide_to_width(s->title, 260, measure);
      theme::Rect where;
      if (ImGui::Selectable(title.c_str(), false, ImGuiSelectableFlags_None, {0, 0})) da::set_action(action, act::OpenScore{s->id});
      l.table_titles.emplace_back(s->id, last_item());
      l.texts.push_back(title);
      ImGui::TableNextColumn();
      std::string composers;
      for (const auto& c : s->composers) composers += (composers.empty() ? "" : ", ") + c;
      ImGui::TextUnformatted(composers.c_str());
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(s->key_signature.value_or("").c_str());
      ImGui::TableNextColumn();
      stars(s->rating, 10);
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(s->difficulty ? fmt::format("{}", s->difficulty).c_str() : "");
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(s->duration_seconds ? archives::format_duration(*s->duration_seconds).c_str() : "");
      ImGui::TableNextColumn();
      if (button("Info", &where)) ui.inspector = library::InspectorState::new_(*s);
      l.details.emplace_back(s->id, where);
      if (ui.can_copy_to_room && !s->missing) {
        ImGui::SameLine();
        if (button("Copy to Room", &where)) da::set_action(action, act::CopyToRoom{s->id});
        l.copy_to_room.emplace_back(s->id, where);
      }
      if (ui.offers_split(*s)) {
        ImGui::SameLine();
        if (button("Split by Instrument", &where)) da::set_action(action, act::OpenAndSplit{s->id});
        l.split.emplace_back(s->id, where);
      }
      ImGui::PopID();
    }
    ImGui::EndTable();
    ImGui::PopStyleVar();
  }

  // The score list: cards in one to four columns, or the table; the first `shown_limit` (at
  // least 48) and a button for more.
  void score_rows(const std::vector<const lib::ScoreRecord*>& scores) {
    l.listed.clear();
    if (scores.empty()) {
      text(m.scores.empty() ? "Your library is empty. Add scores, link a folder, or open a PDF: every score you open "
                              "is kept here."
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
      ImGui::Dummy({0, 12});
      if (button(fmt::format("Show more ({} of {})", shown, scores.size()), &l.show_more)) ui.shown_limit = shown + 48;
    }
  }

  // The Recent face: the recent rooms beside (or above, when narrow) the recently opened scores.
  void recent() {
    if (!recent_rooms) {
      recently_opened();
      return;
    }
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
  void recently_opened() {
    const auto opened = library::recently_opened(m, 8);
    const bool any_opened = std::any_of(m.scores.begin(), m.scores.end(), [](const lib::ScoreRecord& s) {
      return s.last_opened > 0 && !s.missing;
    });
    if (opened.empty()) {
      text("Scores you open from the library appear here. Choose Library to browse everything.");
      return;
    }
    text(any_opened ? "Recently opened" : "Starter scores");
    ImGui::Dummy({0, 8});
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    l.listed.clear();
    for (std::size_t i = 0; i < opened.size() && i < 8; ++i) {
      l.listed.push_back(opened[i]->id);
      if (i > 0) {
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
  void recent_tile(const lib::ScoreRecord& s) {
    const theme::Tokens t = theme::tokens();
    ImGui::PushID(s.id.c_str());
    ImGui::BeginGroup();
    // The well spans the available width: the tile's column ends 143 points on.
    std::optional<ColumnEnd> column(std::in_place, ImGui::GetCursorScreenPos().x + kRecentTileWidth);
    theme::Rect page;
    const theme::Response r = theme::well_row_grained("library_recent_tile", false, [&] {
      ImGui::Dummy({111, 148});
      page = last_item();
      l.tile_pages.emplace_back(s.id, library::paint_page(page, picture(s, 240), library::recent_page_tint(t), t));
      if (library::opened_within_a_day(s.last_opened, lib::unix_now())) start_page::paint_resume_badge(page);
      ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
      const std::string title = start_page::elide_to_width(
          bidi::bidi_reshape(s.title), 111, [](std::string_view x) { return theme::measure_text(x, 12).x; });
      ImGui::Dummy({111, 22});
      const theme::Rect row = last_item();
      theme::draw_text_anchored(ImGui::GetWindowDrawList(), {row.min.x, row.center().y}, {0, 0.5f}, title, 12,
                                t.text, theme::serif_font(12));
      l.texts.push_back(title);
    });
    column.reset();
    ImGui::EndGroup();
    l.recent_tiles.emplace_back(s.id, r.rect);
    l.recent_badges.emplace_back(s.id, library::opened_within_a_day(s.last_opened, lib::unix_now()));
    if (r.hovered) {
      ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
      std::string composers;
      for (const auto& c : s.composers) composers += (composers.empty() ? "" : ", ") + c;
      ImGui::SetTooltip("%s", composers.empty() ? s.title.c_str()
                                                : fmt::format("{} \u2014 {}", s.title, composers).c_str());
    }
    if (r.clicked) da::set_action(action, act::OpenScore{s.id});
    ImGui::PopID();
  }

  // The Rooms face: the search field, then the rooms found online as cards.
  void rooms(const api::RoomLibrary* found, bool signed_in, const std::set<std::string>& live) {
    text_field("##room_search", "Search your rooms online\u2026", ui.room_query, 280);
    l.room_search = last_item();
    if (ImGui::IsItemEdited()) da::set_action(action, act::SearchRooms{ui.room_query});
    ImGui::SameLine(0, 12);
    ImGui::Dummy({8, 8});
    theme::paint_here({theme::CircleShape{last_item().center(), 3, theme::tokens().success, {}}});
    ImGui::SameLine();
    ImGui::TextDisabled("Online");
    ImGui::Dummy({0, 12});
    if (!found || !signed_in) {
      text("Sign in to see your rooms. They live on your account, so every device you sign in on shows the same ones.");
      return;
    }
    if (found->error) text(fmt::format("Could not reach your rooms: {}", *found->error));
    std::vector<const api::RoomCard*> shown;
    for (const auto& c : found->cards)
      if (library::room_matches(c, ui.room_query)) shown.push_back(&c);
    if (shown.empty()) {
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
    const float width = (avail - static_cast<float>(columns - 1) * 12) / static_cast<float>(columns);
    const theme::Tokens t = theme::tokens();
    for (std::size_t i = 0; i < shown.size() && i < 10; ++i) {
      const api::RoomCard& c = *shown[i];
      if (i % static_cast<std::size_t>(columns) != 0) ImGui::SameLine(0, 12);
      ImGui::PushID(c.room_code.c_str());
      theme::Rect info;
      theme::Response card;
      start_page::in_column(width, [&] {
        card = start_page::room_card(c.room_code, [&] {
          ImGui::Dummy({std::max(ImGui::GetContentRegionAvail().x, 40.0f), 148});
          const theme::Rect art = last_item();
          const std::optional<library::Thumbnail> page = room_picture(c);
          start_page::paint_room_preview(art, c, live.count(c.room_code) > 0, page ? &*page : nullptr);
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
          ImGui::SetCursorScreenPos({std::max(right - pill_width, ImGui::GetCursorScreenPos().x),
                                     ImGui::GetCursorScreenPos().y + 1});
          info = pill("Info");
        });
      });
      if (card.hovered)
        ImGui::SetTooltip("%s", c.hosted ? "Your room. Click to walk in." : "Click to walk in.");
      if (card.clicked) {
        const ImVec2 at = ImGui::GetIO().MousePos;
        if (info.width() > 0 && at.x >= info.min.x && at.x < info.max.x && at.y >= info.min.y && at.y < info.max.y)
          ui.room_inspector = library::RoomInspectorState::new_(c);
        else
          da::set_action(action, act::WalkIntoRoom{c.room_code});
      }
      l.room_open.emplace_back(c.room_code, card.rect);
      l.room_info.emplace_back(c.room_code, info);
      ImGui::PopID();
    }
    if (shown.size() > 10) text(fmt::format("Showing {} of {} rooms. Search to find the rest.", 10, shown.size()));
  }

  void other_hits() {
    for (const auto& hit :
         lib::LibraryQueryEngine::unified_search_in(m, ui.filter.search_text, ui.search_scope, ui.filter.library_id)) {
      if (const auto* b = std::get_if<lib::BookmarkHit>(&hit)) {
        ImGui::PushID(b->bookmark_id.c_str());
        text(fmt::format("{} \u00b7 page {}", b->title, b->start_page + 1));
        ImGui::SameLine();
        if (button("Open at page")) da::set_action(action, act::OpenAtPage{b->score_id, b->start_page});
        ImGui::PopID();
      } else if (const auto* s = std::get_if<lib::SetlistHit>(&hit)) {
        ImGui::PushID(s->setlist_id.c_str());
        text(fmt::format("Setlist: {} \u00b7 {} {}", s->name, s->item_count, s->item_count == 1 ? "piece" : "pieces"));
        ImGui::SameLine();
        if (button("Show")) {
          ui.set_category(m, LibraryCategory::Setlists);
          ui.selected_setlist = s->setlist_id;
          ui.filter.search_text.clear();
        }
        ImGui::PopID();
      }
    }
  }

  void folders() {
    if (button("Link Folder\u2026")) da::set_action(action, act::LinkFolder{});
    for (const auto& root : m.watched_roots) {
      ImGui::PushID(root.id.c_str());
      text(fmt::format("Tracked: {} ({})", root.display_name, root.root_path));
      ImGui::SameLine();
      if (button("Resync")) da::set_action(action, act::ResyncRoot{root.id});
      ImGui::SameLine();
      if (button("Unlink")) da::set_action(action, act::UnlinkRoot{root.id});
      ImGui::PopID();
    }
    text_field("##new_folder", "New folder", ui.new_folder_name, 200);
    l.new_folder = last_item();
    ImGui::SameLine();
    if (button("Create Folder", &l.create_folder, !trimmed(ui.new_folder_name).empty())) {
      da::set_action(action, act::AddVirtualFolder{trimmed(ui.new_folder_name)});
      ui.new_folder_name.clear();
    }
    const auto tree = lib::FolderTreeEngine::build_tree_with_virtual(m);
    const std::function<void(const std::vector<lib::FolderTreeNode>&, int)> walk =
        [&](const std::vector<lib::FolderTreeNode>& nodes, int depth) {
          for (const auto& n : nodes) {
            ImGui::PushID(n.id.c_str());
            ImGui::Indent(static_cast<float>(depth) * 16.0f + 1.0f);
            const bool open = ui.expanded_folders.count(n.id) > 0;
            theme::Rect where;
            if (chip(fmt::format("{} {} ({})",
                                 n.children.empty() ? " "
                                 : open             ? "\u25be"
                                                    : "\u25b8",
                                 n.name, n.score_count),
                     ui.selected_folder == n.path, &where)) {
              if (open && ui.selected_folder == n.path)
                ui.expanded_folders.erase(n.id);
              else
                ui.select_folder(m, n.path);
            }
            l.folders.emplace_back(n.path, where);
            ImGui::SameLine();
            if (button("Play", &where)) da::set_action(action, act::PlayFolder{n.path, ui.filter.include_subfolders});
            l.play_folder.emplace_back(n.path, where);
            ImGui::SameLine();
            if (button("Tag\u2026", &where)) ui.batch_tag = std::make_pair(n.path, std::string());
            l.tag_folder.emplace_back(n.path, where);
            ImGui::Unindent(static_cast<float>(depth) * 16.0f + 1.0f);
            ImGui::PopID();
            if (ui.expanded_folders.count(n.id)) walk(n.children, depth + 1);
          }
        };
    walk(tree, 0);
    if (ui.batch_tag) batch_tag_bar();
    if (ui.selected_folder) {
      ImGui::Checkbox("Include subfolders", &ui.filter.include_subfolders);
      score_rows(library::listed_scores(m, ui));
    }
  }

  // Tags every score of one folder.
  void batch_tag_bar() {
    auto& [path, tags] = *ui.batch_tag;
    ImGui::Dummy({0, 8});
    const std::size_t slash = path.rfind('/');
    text(fmt::format("Tag everything in {}:", slash == std::string::npos ? path : path.substr(slash + 1)));
    ImGui::SameLine();
    text_field("##batch_tags", "#bach #etudes", tags, 200);
    l.batch_tags = last_item();
    ImGui::SameLine();
    bool close = false;
    if (button("Apply##batch_tag", &l.apply_batch_tag)) {
      da::set_action(action, act::TagFolder{path, library::batch_tag_pieces(tags)});
      close = true;
    }
    ImGui::SameLine();
    if (button("Cancel##batch_tag", &l.cancel_batch_tag)) close = true;
    if (close) ui.batch_tag.reset();
  }

  void setlists() {
    text_field("##new_setlist", "New setlist", ui.new_setlist_name, 200);
    l.new_setlist = last_item();
    ImGui::SameLine();
    if (button("Create Setlist", &l.create_setlist, !trimmed(ui.new_setlist_name).empty())) {
      da::set_action(action, act::CreateSetlist{trimmed(ui.new_setlist_name)});
      ui.new_setlist_name.clear();
    }
    if (m.setlists.empty()) text("No setlists yet. Name one above to start.");
    for (const auto& list : m.setlists) {
      ImGui::PushID(list.id.c_str());
      theme::Rect where;
      if (chip(fmt::format("{} ({})", list.name, list.items.size()), ui.selected_setlist == list.id, &where))
        ui.selected_setlist = list.id;
      l.setlists.emplace_back(list.id, where);
      ImGui::SameLine();
      if (button("Play", &where, !list.items.empty())) da::set_action(action, act::PlaySetlist{list.id});
      l.play.emplace_back(list.id, where);
      ImGui::SameLine();
      if (button("Export .4ss")) da::set_action(action, act::ExportSetlist{list.id});
      ImGui::SameLine();
      if (button("Delete")) da::set_action(action, act::DeleteSetlist{list.id});
      if (ui.selected_setlist == list.id) {
        for (std::size_t i = 0; i < list.items.size(); ++i) {
          ImGui::PushID(static_cast<int>(i));
          const lib::ScoreRecord* s = m.score(list.items[i].score_id);
          ImGui::Indent(16);
          text(fmt::format("{}. {}", i + 1, s ? s->title : list.items[i].score_id));
          ImGui::SameLine();
          if (button("Up", nullptr, i > 0)) da::set_action(action, act::MoveSetlistItem{list.id, i, i - 1});
          ImGui::SameLine();
          if (button("Remove")) da::set_action(action, act::RemoveSetlistItem{list.id, i});
          ImGui::Unindent(16);
          ImGui::PopID();
        }
      }
      ImGui::PopID();
    }
  }

  void bookmarks() {
    bool any = false;
    for (const auto& s : m.scores)
      for (const auto& b : s.bookmarks) {
        any = true;
        ImGui::PushID((s.id + "/" + b.id).c_str());
        text(fmt::format("{} \u00b7 {} \u00b7 page {}", b.title, s.title, b.start_page + 1));
        ImGui::SameLine();
        theme::Rect where;
        if (button("Open at page", &where)) da::set_action(action, act::OpenAtPage{s.id, b.start_page});
        l.bookmarks.emplace_back(b.id, where);
        ImGui::PopID();
      }
    if (!any) text("No bookmarks yet.");
  }

  void body(const api::RoomLibrary* found, bool signed_in, const std::set<std::string>& live) {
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
    if (library::has_search(ui)) {
      score_rows(library::listed_scores(m, ui));
      other_hits();
      return;
    }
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
};

// The inspector: every change is stored at once as the edited record.
std::optional<da::LibraryAction> render_inspector(const lib::UserLibraryManifest& m, library::LibraryUiState& ui,
                                                  LibraryWindowLayout& l) {
  library::InspectorState& in = *ui.inspector;
  const lib::ScoreRecord* stored = m.score(in.score_id);
  if (!stored) {
    ui.inspector.reset();
    return std::nullopt;
  }
  std::optional<da::LibraryAction> action;
  bool changed = false;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + vp->WorkSize.y * 0.5f},
                          ImGuiCond_Appearing, {0.5f, 0.5f});
  // A fixed size, smaller than the screen where the screen is small: the body scrolls, the footer's
  // buttons stay under it.
  ImGui::SetNextWindowSize({std::min(620.0f, vp->WorkSize.x - 16), std::min(560.0f, vp->WorkSize.y - 16)},
                           ImGuiCond_Always);
  bool open = true;
  ImGui::Begin("Score Info", &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  l.inspector = {{at.x, at.y}, {at.x + size.x, at.y + size.y}};
  ImGui::BeginChild("inspector_body", {0, in.confirm_delete ? -96.0f : -52.0f}, false);
  lib::ScoreRecord& e = in.edited;
  auto field = [&](const char* label, std::string& value) {
    char buf[512] = {};
    value.copy(buf, sizeof buf - 1);
    ImGui::SetNextItemWidth(260);
    if (ImGui::InputText(label, buf, sizeof buf)) {
      value = buf;
      return true;
    }
    return false;
  };
  const theme::Tokens t = theme::tokens();
  // The metadata were read from the file and the catalogue: the user may confirm them.
  if (e.confidence == lib::MetadataConfidence::High || e.confidence == lib::MetadataConfidence::Inferred) {
    ImGui::Dummy({16, 16});
    const theme::Rect cell = last_item();
    theme::paint_here(library::paint_star(true, t.accent, cell.center().x, cell.center().y, 6));
    ImGui::SameLine();
    theme::label({"Auto-detected from file & catalog", 12, t.text_muted});
    ImGui::SameLine();
    if (theme::secondary_compact("Confirm").clicked) {
      e.confidence = lib::MetadataConfidence::UserVerified;
      da::set_action(action, act::ConfirmMetadata{in.score_id});
    }
    l.inspector_confirm = last_item();
  } else {
    l.inspector_confirm = {};
  }
  changed |= field("Title", e.title);
  l.inspector_title = last_item();
  {
    const std::string file = bidi::bidi_reshape(stored->file_name());
    theme::label({file, 11, t.text_muted});
    l.texts.push_back(file);
  }
  const lib::LibraryFacets facets = lib::LibraryQueryEngine::facet_counts(m.scores, std::nullopt);
  auto list = [&](const char* eyebrow, std::string_view noun, std::vector<std::string>& items, std::string& input,
                  const std::vector<std::pair<std::string, std::uint64_t>>* facet, bool tags) {
    ImGui::TextDisabled("%s", eyebrow);
    return token_list(noun, items, input, facet, tags, l);
  };
  changed |= list("Composers", "composer", e.composers, in.composer_input, &facets.composers, false);
  changed |= list("Arrangers", "arranger", e.arrangers, in.arranger_input, nullptr, false);
  changed |= list("Genres", "genre", e.genres, in.genre_input, &facets.genres, false);
  changed |= list("Tags", "tag", e.tags, in.tag_input, &facets.tags, true);
  // The rating as five stars to click (the lit one again clears it), the difficulty as five chips.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {2, ImGui::GetStyle().ItemSpacing.y});
  for (std::uint8_t n = 1; n <= 5; ++n) {
    ImGui::PushID(n);
    if (n > 1) ImGui::SameLine();
    const bool clicked = ImGui::InvisibleButton("##star", {20, 20});
    const theme::Rect cell = last_item();
    const bool lit = e.rating >= n, hot = ImGui::IsItemHovered();
    theme::paint_here(
        library::paint_star(lit, lit || hot ? t.accent : t.text_faint, cell.center().x, cell.center().y, 9));
    if (hot) ImGui::SetTooltip("%s", fmt::format("{} star{}", n, n > 1 ? "s" : "").c_str());
    if (clicked) e.rating = e.rating == n ? 0 : n, changed = true;
    l.inspector_stars.push_back(cell);
    ImGui::PopID();
  }
  ImGui::PopStyleVar();
  ImGui::SameLine(0, 16);
  theme::label({"Difficulty", 12, t.text_muted});
  for (std::uint8_t n = 1; n <= 5; ++n) {
    ImGui::SameLine();
    ImGui::PushID(100 + n);
    const theme::Response chip = theme::toggle_chip(fmt::format("{}", n), e.difficulty == n);
    ImGui::PopID();
    if (chip.clicked) e.difficulty = e.difficulty == n ? 0 : n, changed = true;
    l.inspector_difficulty.push_back(chip.rect);
  }
  ImGui::SetNextItemWidth(150);
  if (ImGui::BeginCombo("Key##inspector_key", e.key_signature.value_or("No key").c_str())) {
    if (ImGui::Selectable("No key", !e.key_signature)) e.key_signature.reset(), changed = true;
    const auto& keys = library::key_names();
    if (e.key_signature && std::find(keys.begin(), keys.end(), *e.key_signature) == keys.end())
      ImGui::Selectable(e.key_signature->c_str(), true);
    for (const auto& k : keys)
      if (ImGui::Selectable(k.c_str(), e.key_signature == k)) e.key_signature = k, changed = true;
    ImGui::EndCombo();
  }
  if (field("Duration", in.duration_text)) {
    e.duration_seconds = archives::parse_duration(in.duration_text);
    changed = true;
  }
  l.inspector_duration = last_item();
  // Where the score lies: its linked folder, its place in it, the file, and the library folder.
  ImGui::TextDisabled("Storage & location");
  auto line = [&](const char* name, const std::string& value) {
    theme::label({name, 12, t.text_muted});
    ImGui::SameLine();
    const std::string shown = bidi::bidi_reshape(value);
    theme::label({shown, 12, t.text});
    l.texts.push_back(fmt::format("{} {}", name, value));
  };
  for (const auto& root : m.watched_roots)
    if (e.root_id && root.id == *e.root_id) line("Linked folder", root.display_name);
  if (e.relative_path) line("Path in folder", *e.relative_path);
  line("On disk", e.file_path);
  if (stored->missing) {
    const std::string gone = "The file was not found at the last scan. Its details are kept.";
    theme::label({gone, 12, t.danger});
    l.texts.push_back(gone);
  }
  if (theme::secondary_compact("Reveal in Finder / File Explorer").clicked) da::set_action(action, act::Reveal{e.file_path});
  ImGui::SameLine();
  ImGui::SetNextItemWidth(180);
  if (ImGui::BeginCombo("Folder##inspector_folder", e.virtual_folder_path.value_or("No folder").c_str())) {
    if (ImGui::Selectable("No folder", !e.virtual_folder_path)) e.virtual_folder_path.reset(), changed = true;
    for (const auto& folder : m.virtual_folders)
      if (ImGui::Selectable(bidi::bidi_reshape(folder).c_str(), e.virtual_folder_path == folder))
        e.virtual_folder_path = folder, changed = true;
    ImGui::EndCombo();
  }
  // Bookmarks: removed or added in the edited copy.
  ImGui::TextDisabled("Bookmarks");
  std::optional<std::size_t> drop;
  for (std::size_t i = 0; i < e.bookmarks.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const std::string line = fmt::format("{} (p. {})", e.bookmarks[i].title, e.bookmarks[i].start_page + 1);
    ImGui::TextUnformatted(line.c_str());
    l.texts.push_back(line);
    ImGui::SameLine();
    if (ImGui::SmallButton("Remove")) drop = i;
    ImGui::PopID();
  }
  if (drop) {
    e.bookmarks.erase(e.bookmarks.begin() + static_cast<std::ptrdiff_t>(*drop));
    changed = true;
  }
  text_field("##bookmark_title", "Bookmark title", in.bookmark_title_input, 160);
  l.inspector_bookmark_title = last_item();
  ImGui::SameLine();
  text_field("##bookmark_page", "Page", in.bookmark_page_input, 56);
  l.inspector_bookmark_page = last_item();
  ImGui::SameLine();
  if (ImGui::Button("+ Add Bookmark") &&
      library::add_bookmark(e, in.bookmark_title_input, in.bookmark_page_input, lib::unix_now())) {
    in.bookmark_title_input.clear();
    in.bookmark_page_input.clear();
    changed = true;
  }
  l.inspector_add_bookmark = last_item();
  // Setlist membership is kept by the setlists: ticking adds the score, unticking removes it.
  if (!m.setlists.empty()) {
    ImGui::TextDisabled("Setlists");
    for (const auto& list : m.setlists) {
      bool member = std::any_of(list.items.begin(), list.items.end(),
                                [&](const lib::SetlistItem& it) { return it.score_id == in.score_id; });
      ImGui::PushID(list.id.c_str());
      if (ImGui::Checkbox(list.name.c_str(), &member)) {
        if (member)
          da::set_action(action, act::AddToSetlist{list.id, in.score_id});
        else
          da::set_action(action, act::RemoveScoreFromSetlist{list.id, in.score_id});
      }
      l.inspector_setlists.emplace_back(list.id, last_item());
      ImGui::PopID();
    }
  }
  changed |= field("Notes", e.notes);
  ImGui::EndChild();
  ImGui::Separator();
  bool close = false;
  if (!in.confirm_delete) {
    const theme::Response del = theme::add(theme::chip("Delete from Library\u2026", danger_chip_style(theme::active_theme())));
    if (del.clicked) in.confirm_delete = true;
    l.inspector_remove = del.rect;
    ImGui::SameLine();
    if (theme::secondary_compact("Export to forScore").clicked) da::set_action(action, act::ExportScoreCsv{in.score_id});
    // From the right edge leftwards: Open Score, Copy to Room (when offered), Done.
    const bool can_copy = ui.can_copy_to_room && !stored->missing;
    auto width = [](std::string_view x, float size, float pad) { return theme::measure_text(x, size).x + 2 * pad; };
    const float row = width("Open Score", 12, 12) + 8 + (can_copy ? width("Copy to Room", 12, 12) + 8 : 0) +
                      width("Done", 12, 12);
    const float right = ImGui::GetWindowContentRegionMax().x;
    ImGui::SameLine(std::max(right - row, ImGui::GetCursorPosX() + 8));
    close = theme::secondary_compact("Done").clicked;
    l.inspector_close = last_item();
    if (can_copy) {
      ImGui::SameLine(0, 8);
      if (theme::secondary_compact("Copy to Room").clicked) {
        da::set_action(action, act::CopyToRoom{in.score_id});
        close = true;
      }
    }
    ImGui::SameLine(0, 8);
    if (theme::primary_small("Open Score").clicked) {
      da::set_action(action, act::OpenScore{in.score_id});
      close = true;
    }
  } else {
    const std::string question = fmt::format(
        "Remove \u201c{}\u201d from library? Annotations and local files on disk will not be deleted.", e.title);
    theme::label({question, 13, t.text_strong, theme::serif_font(13)}, ImGui::GetContentRegionAvail().x);
    l.texts.push_back(question);
    const theme::Response yes = theme::add(theme::chip("Confirm Delete", danger_chip_style(theme::active_theme())));
    if (yes.clicked) {
      da::set_action(action, act::RemoveScore{in.score_id});
      in.confirm_delete = false;
      close = true;
    }
    l.inspector_remove_confirm = yes.rect;
    ImGui::SameLine();
    if (theme::secondary_compact("Cancel").clicked) in.confirm_delete = false;
  }
  ImGui::End();
  if (changed && !action) da::set_action(action, act::ReplaceScore{e});
  if (close || !open) ui.inspector.reset();
  return action;
}

// The room inspector: the room's info, editable by its owner and saved to the server; the
// members lead to the activity with them.
std::optional<da::LibraryAction> render_room_inspector(library::LibraryUiState& ui, LibraryWindowLayout& l) {
  library::RoomInspectorState& in = *ui.room_inspector;
  const bool owner = in.hosted;
  std::optional<da::LibraryAction> action;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + vp->WorkSize.y * 0.5f},
                          ImGuiCond_Appearing, {0.5f, 0.5f});
  ImGui::SetNextWindowSize({560, std::clamp(vp->WorkSize.y - 80, 320.0f, 860.0f)}, ImGuiCond_Always);
  bool open = true;
  ImGui::Begin("Room Info", &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  l.room_inspector = {{at.x, at.y}, {at.x + size.x, at.y + size.y}};
  api::RoomInfo& e = in.edited;
  auto say = [&](std::string line) {
    ImGui::TextWrapped("%s", line.c_str());
    l.texts.push_back(std::move(line));
  };
  say(trimmed(e.title).empty() ? in.code : trimmed(e.title));
  const std::string owner_name = trimmed(in.owner_name);
  if (!owner_name.empty())
    say(owner ? fmt::format("Owned by you ({})", owner_name) : fmt::format("Owned by {}", owner_name));
  else
    say(owner ? "Owned by you" : "Owner unknown");
  if (const auto created = library::created_label(in.created_ms))
    say(fmt::format("Created {}", *created));
  else
    say("Created: unknown");
  if (owner) {
    ImGui::TextDisabled("Room code");
    say(in.code);
  } else {
    say("Only the owner can change this room's info.");
  }
  auto field = [&](const char* label, std::string& value) {
    if (!owner) {
      say(fmt::format("{}: {}", label, value));
      return;
    }
    char buf[512] = {};
    value.copy(buf, sizeof buf - 1);
    ImGui::SetNextItemWidth(320);
    if (ImGui::InputText(label, buf, sizeof buf)) value = buf;
  };
  // The owner edits each list as chips; everybody else reads it as one line.
  auto list = [&](const char* eyebrow, std::string_view noun, std::vector<std::string>& items, std::string& input,
                  bool tags) {
    if (owner) {
      ImGui::TextDisabled("%s", eyebrow);
      token_list(noun, items, input, nullptr, tags, l);
      return;
    }
    std::string joined;
    for (const std::string& item : items) joined += (joined.empty() ? "" : ", ") + (tags ? "#" + item : item);
    say(fmt::format("{}: {}", eyebrow, joined));
  };
  field("Title", e.title);
  l.room_inspector_title = last_item();
  if (owner) {
    ImGui::TextDisabled("Difficulty");
    for (std::uint8_t d = 1; d <= 5; ++d) {
      ImGui::SameLine();
      const bool on = e.difficulty == d;
      if (on) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
      if (ImGui::Button(fmt::format("{}##room_difficulty", d).c_str())) e.difficulty = on ? 0 : d;
      if (on) ImGui::PopStyleColor();
    }
    ImGui::SetNextItemWidth(150);
    if (ImGui::BeginCombo("Key##room_inspector_key", e.key_signature.value_or("No key").c_str())) {
      if (ImGui::Selectable("No key", !e.key_signature)) e.key_signature.reset();
      if (e.key_signature && std::find(library::key_names().begin(), library::key_names().end(), *e.key_signature) ==
                                 library::key_names().end())
        ImGui::Selectable(e.key_signature->c_str(), true);
      for (const auto& k : library::key_names())
        if (ImGui::Selectable(k.c_str(), e.key_signature == k)) e.key_signature = k;
      ImGui::EndCombo();
    }
  } else {
    say(e.difficulty ? fmt::format("Difficulty: {} of 5", e.difficulty) : std::string("Difficulty:"));
    say(fmt::format("Key: {}", e.key_signature.value_or("")));
  }
  list("Composers", "composer", e.composers, in.composer_input, false);
  list("Arrangers", "arranger", e.arrangers, in.arranger_input, false);
  list("Genres", "genre", e.genres, in.genre_input, false);
  list("Tags", "tag", e.tags, in.tag_input, true);
  field("Notes", e.notes);
  std::optional<std::string> person;
  if (!in.members.empty()) {
    ImGui::TextDisabled("Participants");
    const theme::Tokens t = theme::tokens();
    for (std::size_t i = 0; i < in.members.size(); ++i) {
      const std::string& name = in.members[i];
      ImGui::PushID(static_cast<int>(i));
      if (i > 0) ImGui::SameLine();
      if (ImGui::InvisibleButton("##member", {44, 44})) person = name;
      const theme::Rect r = last_item();
      theme::paint_here(theme::paint_monogram(r.center(), 18, theme::monogram_initials(name),
                                              start_page::avatar_colour(name, t), false, t));
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", name.c_str());
      l.room_members.emplace_back(name, r);
      ImGui::PopID();
    }
  }
  ImGui::Separator();
  if (owner) {
    ImGui::BeginDisabled(e == in.base);
    if (ImGui::Button("Save##room_info")) {
      in.base = e;
      da::set_action(action, act::SaveRoomInfo{in.code, e});
    }
    l.room_inspector_save = last_item();
    ImGui::EndDisabled();
    ImGui::SameLine();
  }
  const bool done = ImGui::Button("Done##room_info");
  l.room_inspector_done = last_item();
  ImGui::End();
  if (person) {
    ui.room_inspector.reset();
    std::optional<da::LibraryAction> show;
    da::set_action(show, act::ShowPerson{*person});
    return show;
  }
  if (done || !open) ui.room_inspector.reset();
  return action;
}

}  // namespace

std::optional<da::LibraryAction> render_library(const lib::UserLibraryManifest& manifest, library::LibraryUiState& ui,
                                                std::uint64_t indexing, LibraryWindowLayout& layout,
                                                const RoomsOnline& rooms) {
  layout = {};
  Hub hub{manifest, ui, layout, std::nullopt, rooms.thumbnails, rooms.recent_rooms};
  hub.header(indexing);
  hub.strips();
  ImGui::Separator();
  static const std::set<std::string> kNoneLive;
  hub.body(rooms.library, rooms.signed_in, rooms.live ? *rooms.live : kNoneLive);
  if (ui.inspector) {
    if (auto edit = render_inspector(manifest, ui, layout)) hub.action = std::move(edit);
  } else {
    layout.inspector = {};
  }
  if (ui.room_inspector) {
    if (auto edit = render_room_inspector(ui, layout)) hub.action = std::move(edit);
  } else {
    layout.room_inspector = {};
  }
  return hub.action;
}

}  // namespace client::app::library_window
