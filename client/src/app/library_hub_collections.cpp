// The score library window's folders, setlists and bookmarks, and the bookmarks and setlists
// a search finds beside the scores.
#include "client/src/app/library_hub_parts.hpp"
#include "client/src/app/library_window_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace client::app::library_window {

namespace {

namespace lib = shared::library;
namespace da = document_actions;
namespace act = document_actions::action;
using library::LibraryCategory;

}  // namespace

// Adds to a search what the score list cannot show. Hits of a kind other than bookmark or setlist
// are passed over, since body() has already listed the matching scores.
void Hub::other_hits() {
  for (const auto& hit :
       lib::LibraryQueryEngine::unified_search_in(m, ui.filter.search_text, ui.search_scope, ui.filter.library_id)) {
    if (const auto* b = std::get_if<lib::BookmarkHit>(&hit)) {
      ImGui::PushID(b->bookmark_id.c_str());
      // Pages are stored from zero and shown from one: start_page 0 reads "page 1". The action
      // carries the stored number.
      text(fmt::format("{} \u00b7 page {}", b->title, b->start_page + 1));
      ImGui::SameLine();
      if (button("Open at page")) da::set_action(action, act::OpenAtPage{b->score_id, b->start_page});
      ImGui::PopID();
    } else if (const auto* s = std::get_if<lib::SetlistHit>(&hit)) {
      ImGui::PushID(s->setlist_id.c_str());
      text(fmt::format("Setlist: {} \u00b7 {} {}", s->name, s->item_count, s->item_count == 1 ? "piece" : "pieces"));
      ImGui::SameLine();
      // The search text must be cleared as well, because body() keeps showing search results as
      // long as there is a search. The setlist is selected after the category change, so that
      // change cannot undo it.
      if (button("Show")) {
        ui.set_category(m, LibraryCategory::Setlists);
        ui.selected_setlist = s->setlist_id;
        ui.filter.search_text.clear();
      }
      ImGui::PopID();
    }
  }
}

void Hub::folders() {
  if (button("Link Folder\u2026")) da::set_action(action, act::LinkFolder{});
  for (const auto& root : m.watched_roots) {
    // Every root has the same button labels, so its id scope is what tells one Resync or Unlink
    // from another.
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
  // The button is disabled while the name is blank, and the action gets the name without
  // surrounding spaces.
  if (button("Create Folder", &l.create_folder, !trimmed(ui.new_folder_name).empty())) {
    da::set_action(action, act::AddVirtualFolder{trimmed(ui.new_folder_name)});
    ui.new_folder_name.clear();
  }
  const auto tree = lib::FolderTreeEngine::build_tree_with_virtual(m);
  // A lambda cannot name itself, so the walk is held in a std::function that it captures by
  // reference and calls for the children.
  const std::function<void(const std::vector<lib::FolderTreeNode>&, int)> walk =
      [&](const std::vector<lib::FolderTreeNode>& nodes, int depth) {
        for (const auto& n : nodes) {
          ImGui::PushID(n.id.c_str());
          // ImGui takes an indent of 0 to mean its default spacing, so 1 is added to keep the top
          // level nearly flush. Depth 2 gives 2 * 16 + 1 = 33. The Unindent below must use the
          // same amount.
          ImGui::Indent(static_cast<float>(depth) * 16.0f + 1.0f);
          const bool open = ui.expanded_folders.count(n.id) > 0;
          theme::Rect where;
          if (chip(fmt::format("{} {} ({})",
                               n.children.empty() ? " "
                               : open             ? "\u25be"
                                                  : "\u25b8",
                               n.name, n.score_count),
                   ui.selected_folder == n.path, &where)) {
            // Only a folder that is both open and selected is folded by a click. In any other
            // state the click selects it.
            if (open && ui.selected_folder == n.path)
              ui.expanded_folders.erase(n.id);
            else
              ui.select_folder(m, n.path);
          }
          // `where` is reused for the chip and both buttons, so each rectangle is stored before
          // the next widget overwrites it.
          l.folders.emplace_back(n.path, where);
          ImGui::SameLine();
          if (button("Play", &where)) da::set_action(action, act::PlayFolder{n.path, ui.filter.include_subfolders});
          l.play_folder.emplace_back(n.path, where);
          ImGui::SameLine();
          // One folder at a time can be tagged: choosing another replaces the path and starts with
          // empty text.
          if (button("Tag\u2026", &where)) ui.batch_tag = std::make_pair(n.path, std::string());
          l.tag_folder.emplace_back(n.path, where);
          ImGui::Unindent(static_cast<float>(depth) * 16.0f + 1.0f);
          ImGui::PopID();
          // The set is looked up again and not taken from `open`, so a click in this row counts at
          // once. The children come after PopID and Unindent because their indent is computed from
          // the full depth.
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
void Hub::batch_tag_bar() {
  // These names refer into ui.batch_tag itself, so typing edits the stored text directly. The
  // optional must stay filled while they are in use, so the buttons only note `close` and the
  // reset comes last.
  auto& [path, tags] = *ui.batch_tag;
  ImGui::Dummy({0, 8});
  const std::size_t slash = path.rfind('/');
  // Shows the last part of the path: "Scores/Bach" gives "Bach", and a path without a slash is
  // shown whole.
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

void Hub::setlists() {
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
    // Play is disabled for an empty setlist, but its rectangle is still recorded, so the layout
    // has an entry for each setlist.
    if (button("Play", &where, !list.items.empty())) da::set_action(action, act::PlaySetlist{list.id});
    l.play.emplace_back(list.id, where);
    ImGui::SameLine();
    if (button("Export .4ss")) da::set_action(action, act::ExportSetlist{list.id});
    ImGui::SameLine();
    // Nothing is erased during the loop. The manifest is const here and the deletion leaves as an
    // action, so `list` remains valid for the rows below.
    if (button("Delete")) da::set_action(action, act::DeleteSetlist{list.id});
    if (ui.selected_setlist == list.id) {
      for (std::size_t i = 0; i < list.items.size(); ++i) {
        // The position serves as the id because the same score can stand in a setlist more than
        // once.
        ImGui::PushID(static_cast<int>(i));
        // A setlist may name a score the library does not hold. Its id is then shown in place of
        // the title, and the item can still be moved or removed.
        const lib::ScoreRecord* s = m.score(list.items[i].score_id);
        ImGui::Indent(16);
        text(fmt::format("{}. {}", i + 1, s ? s->title : list.items[i].score_id));
        ImGui::SameLine();
        // The first item's button is disabled and returns false, so i - 1 is never computed for i
        // = 0, where the unsigned index would wrap to a huge value.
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

void Hub::bookmarks() {
  bool any = false;
  for (const auto& s : m.scores)
    for (const auto& b : s.bookmarks) {
      any = true;
      // The id joins score and bookmark, so equal bookmark ids in two scores do not clash.
      ImGui::PushID((s.id + "/" + b.id).c_str());
      text(fmt::format("{} \u00b7 {} \u00b7 page {}", b.title, s.title, b.start_page + 1));
      ImGui::SameLine();
      theme::Rect where;
      if (button("Open at page", &where)) da::set_action(action, act::OpenAtPage{s.id, b.start_page});
      l.bookmarks.emplace_back(b.id, where);
      ImGui::PopID();
    }
  // The flag is needed because the bookmarks are spread over the scores, and the library can have
  // scores without a single bookmark.
  if (!any) text("No bookmarks yet.");
}

}  // namespace client::app::library_window
