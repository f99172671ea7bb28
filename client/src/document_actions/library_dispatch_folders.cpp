// The library screens' actions on folders and on scores' records.
#include <fmt/format.h>

#include <algorithm>

#include "client/src/document_actions/library_dispatch.hpp"
#include "client/src/document_actions/save.hpp"
#include "shared/src/library/operations.hpp"

namespace client::document_actions {

using namespace library_steps;

// Does nothing in a sandboxed run or without a picker, and a cancelled pick links nothing. The
// string link_folder returns is dropped on purpose.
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

// The folder selection is cleared whichever root went, so the screen can't keep pointing into a
// folder that is no longer tracked.
void LibraryDispatch::operator()(const action::UnlinkRoot& a) {
  lib::unlink_root(library.manifest_mut(), a.root_id);
  r.ui.select_folder(library.manifest(), std::nullopt);
}

void LibraryDispatch::operator()(const action::Reveal& a) {
  if (s.sandboxed || !hooks.launcher) return;
  reveal_in_file_manager(*hooks.launcher, a.path);
}

// A folder that isn't found and one without scores end in the same toast, because `list` is empty
// or holds no items in either case.
void LibraryDispatch::operator()(const action::PlayFolder& a) {
  auto node = library.folder(a.path);
  std::optional<lib::SetlistRecord> list;
  if (node) list = lib::folder_setlist(library.manifest(), *node, a.recursive);
  if (!list || list->items.empty()) {
    toast(s, "Nothing to play: there are no scores in that folder.");
    return;
  }
  if (hooks.start_playback) hooks.start_playback(lib::SetlistPlayback::new_(*list, library.manifest()));
}

// Tags a copy and puts it back only when at least one score was tagged, since manifest_mut() marks
// the manifest as having unsaved changes. An unknown folder leaves n at 0 and the toast reads
// "Tagged 0 scores".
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
  if (auto id = library.create_library(a.name)) r.ui.filter.library_id = *id;
}

// The folder is tried on a copy, so a refused path leaves the real manifest untouched and not
// marked as changed.
void LibraryDispatch::operator()(const action::AddVirtualFolder& a) {
  auto copy = library.manifest();
  if (copy.add_virtual_folder(a.path)) library.manifest_mut() = std::move(copy);
}

void LibraryDispatch::operator()(const action::ReplaceScore& a) { library.replace_score(a.record); }

void LibraryDispatch::operator()(const action::ConfirmMetadata& a) {
  // Looked up before manifest_mut(), so an unknown id doesn't mark the manifest as changed and
  // `rec` isn't null below.
  if (!record(a.id)) return;
  auto* rec = library.manifest_mut().score_mut(a.id);
  rec->confidence = lib::MetadataConfidence::UserVerified;
  // Caps only the upper end at 5: a rating of 9 becomes 5, while 0 stays 0.
  rec->rating = std::min<std::uint8_t>(rec->rating, 5);
  rec->difficulty = std::min<std::uint8_t>(rec->difficulty, 5);
}

void LibraryDispatch::operator()(const action::RemoveScore& a) {
  if (record(a.id)) library.manifest_mut().remove_score(a.id);
  // The inspector closes even when the record was already gone.
  r.ui.inspector.reset();
}

void LibraryDispatch::operator()(const action::ExportScoreCsv& a) {
  const auto* rec = record(a.id);
  if (!rec) return;
  // The exporter takes a list, so the one record is wrapped in a list of its own.
  auto csv = library.export_csv({*rec});
  if (!csv) {
    toast(s, fmt::format("Could not save index.csv: {}", csv.error()));
    return;
  }
  if (hooks.save_export) hooks.save_export("index.csv", "forScore index", "csv", *csv);
}

}  // namespace client::document_actions
