// The library screens' actions that open and bring in scores, and the visit of every action; those
// on folders and scores' records are in library_dispatch_folders.cpp.

#include <algorithm>

#include "client/src/document_actions/library_dispatch.hpp"
#include "client/src/document_actions/save.hpp"
#include "shared/src/library/operations.hpp"

namespace client::document_actions {

using namespace library_steps;

const lib::ScoreRecord* LibraryDispatch::record(std::string_view id) const { return library.manifest().score(id); }

// True only for a known score whose file is missing. An unknown id gives false and no toast;
// `open_by_id` then finds no record and opens nothing.
bool LibraryDispatch::refuse_missing(std::string_view id) {
  const auto* rec = record(id);
  if (rec && rec->missing) {
    toast(s, "That score's file is missing. Resync its folder or reveal where it was.");
    return true;
  }
  return false;
}

// Playback is reset first, even when the id turns out to be unknown. The path is copied out of the
// record before the hook runs, so the result does not depend on the record outliving the opening.
// A path returned means the record was found, not that the file opened.
std::optional<std::string> LibraryDispatch::open_by_id(std::string_view id) {
  r.playback.reset();
  const auto* rec = record(id);
  if (!rec) return std::nullopt;
  std::string path = rec->file_path;
  if (hooks.open_file) hooks.open_file(path);
  return path;
}

void LibraryDispatch::operator()(const action::OpenScore& a) {
  if (refuse_missing(a.id)) return;
  if (auto path = open_by_id(a.id); path && hooks.host_if_armed) hooks.host_if_armed(*path);
}

void LibraryDispatch::operator()(const action::CancelHostPick&) { r.host_pick = 0; }

// The split is requested only after the record was found, so an unknown id does not split the
// view.
void LibraryDispatch::operator()(const action::OpenAndSplit& a) {
  if (open_by_id(a.id) && hooks.request_split) hooks.request_split();
}

void LibraryDispatch::operator()(const action::OpenAtPage& a) {
  if (refuse_missing(a.id)) return;
  auto path = open_by_id(a.id);
  if (!path) return;
  if (hooks.host_if_armed) hooks.host_if_armed(*path);
  // Set only once a path was found; an unknown id or a missing file leaves an earlier pending page
  // as it was.
  r.pending_page = a.page;
}

void LibraryDispatch::operator()(const action::AddFiles&) {
  if (s.sandboxed || !hooks.pick_many) return;
  const std::vector<fs::path> picked = hooks.pick_many("Scores", {"pdf", "PDF", "zip", "ZIP"});
  for (const auto& p : picked) {
    // `lower_ext` lower-cases the extension, so "Suite.ZIP" is imported as an archive; whatever
    // else was picked is added as a single file.
    if (lower_ext(p) == "zip")
      library.import_zip_async(p.string());
    else
      library.add_file_async(p.string());
  }
  // The files are read in the background; the library says what it added when they are in.
}

void LibraryDispatch::operator()(const action::OpenFile&) {
  if (!hooks.pick_open_path) return;
  if (auto p = hooks.pick_open_path()) {
    if (hooks.open_file) hooks.open_file(*p);
    if (hooks.host_if_armed) hooks.host_if_armed(*p);
  }
}

// In the sandbox the path comes from a queue slot and is taken out of it, so a second request does
// not import it again. Elsewhere a dialog gives it, and no path means nothing begins: the user
// cancelled, or the choice is still to come and the command will be carried out again.
void pick_forscore_import(LibraryRuntime& r, DocumentSession& s, DocumentWorld& world, LibraryHooks& hooks) {
  std::optional<fs::path> p;
  if (s.sandboxed)
    p = take_queued(r.queued_import_path);
  else if (world.dialogs)
    p = world.dialogs->open_file("", "forScore", {"4sc", "4ss", "4sb", "csv", "zip"});
  if (p && hooks.begin_forscore_import) hooks.begin_forscore_import(*p);
}

void LibraryDispatch::operator()(const action::ImportForscore&) { pick_forscore_import(r, s, world, hooks); }

void LibraryDispatch::operator()(const action::ExportLibrary&) { request_library_export(r, library, s); }

std::optional<fs::path> pick_library_archive(LibraryRuntime& r, DocumentSession& s, DocumentWorld& world) {
  // The same slot serves the forScore import, so whichever of the two requests runs first takes
  // the queued path.
  if (s.sandboxed) return take_queued(r.queued_import_path);
  if (world.dialogs) return world.dialogs->open_file("", "Tessaline library", {"tspak"});
  return std::nullopt;
}

void LibraryDispatch::operator()(const action::ImportLibrary&) {
  if (auto p = pick_library_archive(r, s, world); p && hooks.begin_library_import) hooks.begin_library_import(*p);
}

// The visitor holds references alone, so what a case changes is changed in the caller's objects.
// The variant's current type selects the case.
void apply_library_action(LibraryRuntime& r, LibraryPort& library, DocumentSession& s, DocumentWorld& world,
                          LibraryHooks& hooks, const LibraryAction& a) {
  std::visit(LibraryDispatch{r, library, s, world, hooks}, a);
}

}  // namespace client::document_actions
