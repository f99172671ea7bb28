// The library screens' actions on scores, files and folders, and the visit of every action.
#include <fmt/format.h>

#include <algorithm>

#include "client/src/document_actions/library_dispatch.hpp"
#include "client/src/document_actions/save.hpp"
#include "shared/src/library/operations.hpp"

namespace client::document_actions {

using namespace library_steps;

const lib::ScoreRecord* LibraryDispatch::record(std::string_view id) const { return library.manifest().score(id); }

bool LibraryDispatch::refuse_missing(std::string_view id) {
  const auto* rec = record(id);
  if (rec && rec->missing) {
    toast(s, "That score's file is missing. Resync its folder or reveal where it was.");
    return true;
  }
  return false;
}

std::optional<std::string> LibraryDispatch::open_by_id(std::string_view id) {
  r.playback.reset();
  const auto* rec = record(id);
  if (!rec) return std::nullopt;
  std::string path = rec->file_path;
  if (hooks.open_file) hooks.open_file(path);
  return path;
}

void LibraryDispatch::edit_setlist(std::string_view id, const std::function<void(lib::SetlistRecord&)>& edit) {
  if (!setlist_mut(const_cast<lib::UserLibraryManifest&>(library.manifest()), id)) return;
  auto* list = setlist_mut(library.manifest_mut(), id);
  edit(*list);
  list->updated_at = now_s(hooks);
}

void LibraryDispatch::operator()(const action::OpenScore& a) {
  if (refuse_missing(a.id)) return;
  if (auto path = open_by_id(a.id); path && hooks.host_if_armed) hooks.host_if_armed(*path);
}

void LibraryDispatch::operator()(const action::CancelHostPick&) { r.host_pick = 0; }

void LibraryDispatch::operator()(const action::OpenAndSplit& a) {
  if (open_by_id(a.id) && hooks.request_split) hooks.request_split();
}

void LibraryDispatch::operator()(const action::OpenAtPage& a) {
  if (refuse_missing(a.id)) return;
  auto path = open_by_id(a.id);
  if (!path) return;
  if (hooks.host_if_armed) hooks.host_if_armed(*path);
  r.pending_page = a.page;
}

void LibraryDispatch::operator()(const action::AddFiles&) {
  if (s.sandboxed || !hooks.pick_many) return;
  for (const auto& p : hooks.pick_many("Scores", {"pdf", "PDF", "zip", "ZIP"})) {
    if (lower_ext(p) == "zip")
      library.import_zip_async(p.string());
    else
      library.add_file_async(p.string());
  }
}

void LibraryDispatch::operator()(const action::OpenFile&) {
  if (!hooks.pick_open_path) return;
  if (auto p = hooks.pick_open_path()) {
    if (hooks.open_file) hooks.open_file(*p);
    if (hooks.host_if_armed) hooks.host_if_armed(*p);
  }
}

void LibraryDispatch::operator()(const action::ImportForscore&) {
  std::optional<fs::path> p;
  if (s.sandboxed)
    p = take_queued(s.queued_import_path);
  else if (world.dialogs)
    p = world.dialogs->open_file("", "forScore", {"4sc", "4ss", "4sb", "csv", "zip"});
  if (p) begin_forscore_import(r, library, s, *p);
}

void LibraryDispatch::operator()(const action::ExportLibrary&) { request_library_export(r, library, s); }

void LibraryDispatch::operator()(const action::ImportLibrary&) {
  std::optional<fs::path> p;
  if (s.sandboxed)
    p = take_queued(s.queued_import_path);
  else if (world.dialogs)
    p = world.dialogs->open_file("", "Tessaline library", {"tspak"});
  if (p) begin_library_import(r, library, s, *p);
}

void LibraryDispatch::operator()(const action::LinkFolder&) {
  if (s.sandboxed || !hooks.pick_folder) return;
  if (auto p = hooks.pick_folder()) (void)library.link_folder(p->string());
}

void LibraryDispatch::operator()(const action::ResyncAll&) {
  if (library.manifest().watched_roots.empty()) {
    toast(s, "No folders are tracked yet. Link a folder under Folders and it stays in sync.");
    return;
  }
  library.resync_all();
  toast(s, "Syncing your tracked folders\u2026");
}

void LibraryDispatch::operator()(const action::ResyncRoot& a) { library.resync(a.root_id); }

void LibraryDispatch::operator()(const action::UnlinkRoot& a) {
  lib::unlink_root(library.manifest_mut(), a.root_id);
  r.ui.selected_folder.reset();
}

void LibraryDispatch::operator()(const action::Reveal& a) {
  if (s.sandboxed || !hooks.launcher) return;
  reveal_in_file_manager(*hooks.launcher, a.path);
}

void LibraryDispatch::operator()(const action::PlayFolder& a) {
  auto node = library.folder(a.path);
  std::optional<lib::SetlistRecord> list;
  if (node) list = lib::folder_setlist(library.manifest(), *node, a.recursive);
  if (!list || list->items.empty()) {
    toast(s, "Nothing to play: there are no scores in that folder.");
    return;
  }
  start_playback(r, s, hooks, lib::SetlistPlayback::new_(*list, library.manifest()));
}

void LibraryDispatch::operator()(const action::TagFolder& a) {
  auto node = library.folder(a.path);
  std::size_t n = 0;
  if (node) {
    auto copy = library.manifest();
    n = lib::batch_tag(copy, *node, a.tags);
    if (n > 0) library.manifest_mut() = std::move(copy);
  }
  toast(s, fmt::format("Tagged {} {}", n, n == 1 ? "score" : "scores"));
}

void LibraryDispatch::operator()(const action::CreateLibrary& a) {
  if (auto id = library.create_library(a.name)) r.ui.selected_library = *id;
}

void LibraryDispatch::operator()(const action::AddVirtualFolder& a) {
  auto copy = library.manifest();
  if (copy.add_virtual_folder(a.path)) library.manifest_mut() = std::move(copy);
}

void LibraryDispatch::operator()(const action::ReplaceScore& a) { library.replace_score(a.record); }

void LibraryDispatch::operator()(const action::ConfirmMetadata& a) {
  if (!record(a.id)) return;
  auto* rec = library.manifest_mut().score_mut(a.id);
  rec->confidence = lib::MetadataConfidence::UserVerified;
  rec->rating = std::min<std::uint8_t>(rec->rating, 5);
  rec->difficulty = std::min<std::uint8_t>(rec->difficulty, 5);
}

void LibraryDispatch::operator()(const action::RemoveScore& a) {
  if (record(a.id)) library.manifest_mut().remove_score(a.id);
  r.ui.inspector_open = false;
}

void LibraryDispatch::operator()(const action::ExportScoreCsv& a) {
  const auto* rec = record(a.id);
  if (!rec) return;
  auto csv = library.export_csv({*rec});
  if (!csv) {
    toast(s, fmt::format("Could not save index.csv: {}", csv.error()));
    return;
  }
  save_export(s, world, "index.csv", "forScore index", "csv", *csv);
}

void apply_library_action(LibraryRuntime& r, LibraryPort& library, DocumentSession& s, DocumentWorld& world,
                          LibraryHooks& hooks, const LibraryAction& a) {
  std::visit(LibraryDispatch{r, library, s, world, hooks}, a);
}

}  // namespace client::document_actions
