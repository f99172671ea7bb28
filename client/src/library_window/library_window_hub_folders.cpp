// The score library window's Folders category: the folder operations, the breadcrumbs of the
// chosen folder, the batch-tag bar, the tree of tracked and virtual folders beside (or above, when
// narrow) the chosen folder's subfolders and scores, and the folder menus.
#include "base/src/platform_words.hpp"
#include "client/src/library_window/library_window_hub_draw.hpp"
#include "client/src/library_window/library_window_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/bidi/bidi.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/theme/item.hpp"

namespace client::library_window {

namespace {

namespace lib = shared::library;
namespace da = document_actions;
namespace act = document_actions::action;

// Below this width the tree stands above the folder's contents.
constexpr float kTreeBeside = 650;

// The path's components: "a//b/" and "a/b" name one folder.
std::vector<std::string_view> components(std::string_view path) {
  // The parts are views into path, so the caller's string must outlive them. An empty path, or one
  // of slashes only, gives no parts.
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    // A search that finds no further slash yields the largest size, which min cuts to the path's
    // end, so the last part needs no case of its own. In "a//b/" the second slash is found at
    // start itself, and the empty stretch is skipped.
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) out.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return out;
}

// Returns a string of its own, not a view: "Repertoire/Chamber/" gives "Chamber", and a path
// without parts gives an empty string.
std::string last_component(std::string_view path) {
  const auto parts = components(path);
  return parts.empty() ? std::string() : std::string(parts.back());
}

}  // namespace

std::array<theme::Vec2, 3> disclosure_points(bool open, theme::Vec2 c) {
  // The closed triangle below is this one with its across and down offsets exchanged, so both have
  // the same size.
  if (open) return {{{c.x - 4, c.y - 2.4f}, {c.x + 4, c.y - 2.4f}, {c.x, c.y + 3.2f}}};
  return {{{c.x - 2.4f, c.y - 4}, {c.x - 2.4f, c.y + 4}, {c.x + 3.2f, c.y}}};
}

bool in_disclosure_box(theme::Vec2 pointer, theme::Vec2 centre) {
  // The edges count as inside. The 13 points up and down cover the whole height of a 26-point tree
  // row.
  return pointer.x >= centre.x - 7 && pointer.x <= centre.x + 7 && pointer.y >= centre.y - 13 &&
         pointer.y <= centre.y + 13;
}

void paint_disclosure(theme::Shapes& out, bool open, theme::Color32 ink, theme::Vec2 centre) {
  const auto p = disclosure_points(open, centre);
  out.push_back(theme::PathShape{{p.begin(), p.end()}, true, ink, {}});
}

void Hub::folders() {
  ImGui::PushID("folder_view");
  // Fetched once and handed to both the tree rows and the folder contents.
  const auto& tree = ui.view_cache.tree(m);
  folder_controls();
  ImGui::Dummy({0, 12 - ImGui::GetStyle().ItemSpacing.y});
  breadcrumbs();
  // batch_tag_bar dereferences ui.batch_tag, so it may be called only while that holds a value; a
  // folder's menu sets it.
  if (ui.batch_tag) {
    ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
    batch_tag_bar();
  }
  ImGui::Dummy({0, 12 - ImGui::GetStyle().ItemSpacing.y});
  // Tested after the controls are drawn, so that the first folder can be linked or created while
  // there is none. This early return needs its own PopID.
  if (tree.empty()) {
    empty_note("No folders yet. Link a folder from your disk (its subfolders stay as they are), or create a folder here.");
    ImGui::PopID();
    return;
  }
  // Passed by reference through all the roots and their children, so the row numbers, and the ids
  // made from them, do not repeat.
  int row = 0;
  if (ImGui::GetContentRegionAvail().x >= kTreeBeside) {
    ImGui::BeginGroup();
    {
      const float start = ImGui::GetCursorScreenPos().x;
      // The inner braces end this column before the group closes. At the narrowest side-by-side
      // width, 650, the contents keep 650 - 260 - 16 = 374 points.
      ColumnEnd column(start + 260);
      ImGui::Dummy({260, 0});  // the column is 260 points wide however short its names
      for (const auto& node : tree) tree_node(node, 0, true, row);
    }
    ImGui::EndGroup();
    l.tree_column = last_item();
    ImGui::SameLine(0, 16);
    ImGui::BeginGroup();
    folder_contents(tree);
    ImGui::EndGroup();
  } else {
    for (const auto& node : tree) tree_node(node, 0, true, row);
    // An empty rectangle stands for the layout in which the tree has no column of its own.
    l.tree_column = {};
    ImGui::Dummy({0, 12 - ImGui::GetStyle().ItemSpacing.y});
    folder_contents(tree);
  }
  ImGui::PopID();
}

void Hub::folder_controls() {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 8});
  const theme::Response link = theme::primary_small("+ Link Folder Root\u2026");
  l.link_folder = link.rect;
  if (link.clicked) da::set_action(action, act::LinkFolder{});
  // flow decides by the width of the text it is given, so it must get the label of the button that
  // follows. The field further on is handled likewise, with 230 in both places.
  flow("Resync Folders");
  const theme::Response resync = theme::secondary_compact("Resync Folders");
  l.resync_folders = resync.rect;
  if (resync.clicked) da::set_action(action, act::ResyncAll{});
  flow_width(230);
  theme::sized_field(theme::serif_font(12.5f), theme::FieldEditor{"##new_folder", ui.new_folder_name, "New folder, e.g. Repertoire/Chamber"}, theme::style_library_fields, 230, 28, 8);
  l.new_folder = last_item();
  flow("+ New Folder");
  const theme::Response create = theme::secondary_compact("+ New Folder");
  l.create_folder = create.rect;
  if (create.clicked)
    if (auto path = library::new_folder_path(ui)) {
      ui.new_folder_name.clear();
      da::set_action(action, act::AddVirtualFolder{std::move(*path)});
    }
  flow("Include subfolder scores");
  // Edits the filter in place, so unlike the buttons it needs no action.
  const theme::Response sub = theme::fancy_checkbox(
      ui.filter.include_subfolders, {"Include subfolder scores", 13, theme::tokens().text});
  l.include_subfolders = sub.rect;
  ImGui::PopStyleVar();
}

void Hub::breadcrumbs() {
  const theme::Tokens t = theme::tokens();
  // With no folder selected the engine gets an empty path.
  const auto crumbs = lib::FolderTreeEngine::generate_breadcrumbs(ui.selected_folder.value_or(""), "Linked Roots");
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 8});
  l.crumbs.clear();
  for (std::size_t i = 0; i < crumbs.size(); ++i) {
    const bool last = i + 1 == crumbs.size();
    const std::string label = bidi::bidi_reshape(crumbs[i].label);
    if (i > 0) {
      flow("/");
      theme::label({"/", 12, t.text_muted});
      flow(label);
    }
    // The index serves as id because two crumbs may share a label, as in "Bach/Bach".
    ImGui::PushID(static_cast<int>(i));
    const theme::Response r = theme::toggle_chip_with_id(ImGui::GetID("crumb"), label, last);
    ImGui::PopID();
    l.crumbs.emplace_back(crumbs[i].label, r.rect);
    // The last crumb is the folder already shown, so a click on it does nothing. The root crumb
    // clears the selection instead of selecting a path.
    if (r.clicked && !last)
      ui.select_folder(m, crumbs[i].is_root ? std::nullopt : std::optional<std::string>(crumbs[i].path));
  }
  ImGui::PopStyleVar();
}

// Tags every score of one folder.
void Hub::batch_tag_bar() {
  const theme::Tokens t = theme::tokens();
  // References into the optional, so the field edits the stored tags directly. They are valid only
  // until the reset at the end.
  auto& [path, tags] = *ui.batch_tag;
  const std::string sentence = fmt::format("Tag everything in {}:", last_component(path));
  theme::label({sentence, 12, t.text});
  l.texts.push_back(sentence);
  ImGui::SameLine(0, 8);
  theme::sized_field(theme::serif_font(12.5f), theme::FieldEditor{"##batch_tags", tags, "#bach #etudes"}, theme::style_library_fields, 200, 28, 8);
  l.batch_tags = last_item();
  ImGui::SameLine(0, 8);
  // The buttons only note that the bar is to close. Resetting at once would destroy the path and
  // tags that the rest of the method may still use.
  bool close = false;
  const theme::Response apply = theme::primary_small("Apply");
  l.apply_batch_tag = apply.rect;
  if (apply.clicked) {
    da::set_action(action, act::TagFolder{path, library::batch_tag_pieces(tags)});
    close = true;
  }
  ImGui::SameLine(0, 8);
  const theme::Response cancel = theme::secondary_compact("Cancel");
  l.cancel_batch_tag = cancel.rect;
  if (cancel.clicked) close = true;
  if (close) ui.batch_tag.reset();
}

void Hub::tree_node(const lib::FolderTreeNode& node, int depth, bool top, int& row) {
  const theme::Tokens t = theme::tokens();
  ImGui::PushID(row++);
  const float width = std::max(ImGui::GetContentRegionAvail().x, 60.0f);
  const theme::Response r = theme::allocate_item(ImGui::GetID("folder_row"), {width, 26});
  // Compared part by part, so a selection written "a//b/" still marks the folder "a/b".
  const bool selected = ui.selected_folder && components(*ui.selected_folder) == components(node.path);
  const bool open = ui.expanded_folders.count(node.id) > 0;
  // The shapes are painted in the order they are added: the highlight first, then the triangle and
  // the folder icon over it. The texts are drawn after all of them.
  theme::Shapes shapes;
  if (selected)
    shapes.push_back(theme::RectShape{r.rect, 6, with_alpha(t.accent, 46), {}});
  else if (r.hovered)
    shapes.push_back(theme::RectShape{r.rect, 6, t.surface_alt, {}});
  // Each level moves the row's content 14 points in. At depth 2 x lies 4 + 28 = 32 points from the
  // row's left edge, so the triangle's centre is at 38, the icon runs from 48 to 64 and the name
  // starts at 68.
  const float x = r.rect.min.x + 4 + 14 * static_cast<float>(depth), y = r.rect.center().y;
  if (!node.children.empty()) paint_disclosure(shapes, open, t.text_muted, {x + 6, y});
  theme::icon_folder(shapes, {{x + 16, y - 8}, {x + 32, y + 8}}, node.is_virtual ? t.text_muted : t.accent);
  theme::paint_here(shapes);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const std::string count = std::to_string(node.score_count);
  const float count_w = theme::measure_text(count, 11).x;
  theme::draw_text_anchored(dl, {r.rect.max.x - 6, y}, {1, 0.5f}, count, 11, t.text_muted);
  // What is left for the name between its start and the count. The 12 points are the count's
  // margin of 6 and a gap of 6. A deep or narrow row still gets 20.
  const float room = std::max(r.rect.max.x - (x + 36) - count_w - 12, 20.0f);
  // Shortened in its stored order and shaped for display afterwards.
  const std::string name = bidi::bidi_reshape(
      start_page::elide_to_width(node.name, room, [](std::string_view s) { return theme::measure_text(s, 13).x; }));
  theme::draw_text_anchored(dl, {x + 36, y}, {0, 0.5f}, name, 13, selected ? t.text_strong : t.text);
  l.folders.emplace_back(node.path, r.rect);
  l.texts.push_back(node.name);

  auto toggle = [&] {
    // erase returns how many entries it removed; zero means the folder was closed, so it is
    // opened.
    if (!ui.expanded_folders.erase(node.id)) ui.expanded_folders.insert(node.id);
  };
  const ImVec2 at = ImGui::GetIO().MousePos;
  // Tested before the single click, so in that frame the row opens or closes without also being
  // selected.
  if (r.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
    toggle();
  } else if (r.clicked) {
    // Uses the same centre the triangle was painted about. A folder without children has no
    // triangle, so a click there selects it like the rest of the row.
    if (!node.children.empty() && in_disclosure_box({at.x, at.y}, {x + 6, y}))
      toggle();
    else
      ui.select_folder(m, node.path);
  }
  // Attaches to the row as the last item, and must stay before PopID: the row's number is what
  // separates this menu from those of other rows.
  if (ImGui::BeginPopupContextItem("folder_menu", ImGuiPopupFlags_MouseButtonRight)) {
    folder_menu(node, top);
    ImGui::EndPopup();
  }
  ImGui::PopID();
  // Looks the folder up again instead of using `open`, so a click just handled shows or hides the
  // children in this same frame. Children are passed false for top and thus never offer to unlink.
  if (ui.expanded_folders.count(node.id))
    for (const auto& child : node.children) tree_node(child, depth + 1, false, row);
}

void Hub::folder_menu(const lib::FolderTreeNode& node, bool top) {
  theme::menu_style();
  // Draws the entry as well as reporting on it. In the conditions below it stands after &&, so an
  // entry whose path or root id is absent is not drawn at all.
  auto entry = [&](std::string label, bool danger = false) {
    const theme::Response r = theme::add_menu_item({.label = label, .danger = danger});
    l.folder_menu.emplace_back(label, r.rect);
    if (r.clicked) ImGui::CloseCurrentPopup();
    return r;
  };
  if (entry("Play Folder as Setlist").clicked) da::set_action(action, act::PlayFolder{node.path, true});
  // Replaces a bar already open for another folder and starts with no tags. folders() draws the
  // bar ahead of the tree and tiles, so it appears in the next frame.
  if (entry("Batch Tag Folder\u2026").clicked) ui.batch_tag = std::make_pair(node.path, std::string());
  if (node.abs_path && entry(TESSALINE_SHOW_IN_FILE_MANAGER).clicked)
    da::set_action(action, act::Reveal{*node.abs_path});
  if (node.root_id && entry("Resync This Folder").clicked) da::set_action(action, act::ResyncRoot{*node.root_id});
  if (node.root_id && top) {
    theme::menu_separator();
    theme::Response unlink = entry("Unlink Folder Root", true);
    unlink.fancy_tooltip("Forgets the folder. Nothing on disk is deleted.");
    if (unlink.clicked) da::set_action(action, act::UnlinkRoot{*node.root_id});
  }
  theme::pop_menu_style();
}

void Hub::folder_contents(const std::vector<lib::FolderTreeNode>& tree) {
  // Null when no folder is selected and also when the tree no longer holds the selected path. In
  // both cases the top-level folders become the tiles.
  const lib::FolderTreeNode* chosen =
      ui.selected_folder ? lib::FolderTreeEngine::find_node(tree, *ui.selected_folder) : nullptr;
  const std::vector<lib::FolderTreeNode>& tiles = chosen ? chosen->children : tree;
  if (!tiles.empty()) {
    ImGui::PushID("tiles");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 8});
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      const lib::FolderTreeNode& n = tiles[i];
      const std::string label = bidi::bidi_reshape(fmt::format("{}  ({})", n.name, n.score_count));
      if (i > 0) flow(label);
      ImGui::PushID(static_cast<int>(i));
      const theme::Response r = theme::secondary_compact_with_id(ImGui::GetID("folder_tile"), label);
      l.folder_tiles.emplace_back(n.path, r.rect);
      if (r.clicked) ui.select_folder(m, n.path);
      if (ImGui::BeginPopupContextItem("folder_menu", ImGuiPopupFlags_MouseButtonRight)) {
        // Without a selection the tiles are the tree's roots, the ones that may be unlinked.
        folder_menu(n, !ui.selected_folder);
        ImGui::EndPopup();
      }
      ImGui::PopID();
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
    ImGui::Dummy({0, 12 - ImGui::GetStyle().ItemSpacing.y});
  }
  // Scores are listed only for a folder found in the tree; until then the tiles above are the way
  // in.
  if (!chosen) {
    theme::label({"Choose a folder to see its scores.", 12, theme::tokens().text_muted});
    l.texts.emplace_back("Choose a folder to see its scores.");
    return;
  }
  score_rows(ui.view_cache.listed(m, ui));
}

}  // namespace client::library_window
